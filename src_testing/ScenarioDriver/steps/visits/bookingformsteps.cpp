// The appointment list form "预约编排", opened from its button of the group
// "常用功能": the current patient is booked with 李医生 into a slot of the
// shown week, and the cell then names him.
#include "bookingformhands.h"
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTest>

namespace {

const QString kForm = QStringLiteral("预约编排");

const StepRegistrar bookInForm("book the current patient into a slot of 预约编排", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kForm);
    s.waitFor(QStringLiteral("the view ") + kForm, [](CDriver &d) { return d.findView(kForm); });
    s.waitFor(QStringLiteral("the week grid"), [](CDriver &d) {
        const QList<QWidget *> grids = d.grids(d.findView(kForm));
        return !grids.isEmpty() && CDriver::rowCount(grids.first()) > 4;
    });
    s.act([](CDriver &d) {
        QWidget *form = d.findView(kForm);
        ShowDoctorsWeek(d, form, QStringLiteral("李医生"));
        d.choose(d.child<QWidget>(form, "doctor"), QStringLiteral("李医生"));
        // The third slot of the first shown day.
        ClickShownCell(d.grids(form).first(), 4, 1);
        d.clickLater(d.button(form, QStringLiteral("保 存")));
    });
    s.waitFor(QStringLiteral("the cell to name the patient"), [](CDriver &d) {
        const QList<QWidget *> grids = d.grids(d.findView(kForm));
        if (grids.isEmpty())
            return false;
        const QStringList texts = CDriver::rowTexts(grids.first(), 4);
        d.note(texts.join(QLatin1Char('|')));
        return texts.value(1).contains(QStringLiteral("阳娜"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-booking-form")); });
});

} // namespace
