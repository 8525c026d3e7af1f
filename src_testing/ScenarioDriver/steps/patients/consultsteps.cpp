// The front-desk consultations "导医咨询" of the current patient (王小明):
// a consultation with "需要关注，下次拜访日期" two days ahead saved from the
// view, listed there, and found in the reminder tab "拜访咨询".
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>

namespace {

// Registers one step that goes from saving a consultation to finding it in the reminder window.
// The consultation view has to be open on the expected patient before anything is entered, and it
// is closed before the reminders are looked at. Results are judged by the text the grids show, not
// by the database. The entry and both later checks share one rule, a visit date of today plus two
// days.
const QString kConsultView = QStringLiteral("导医咨询");
const QString kConsultPatient = QStringLiteral("王小明");
const QString kConsultQuestion = QStringLiteral("种植牙多少钱，要做几次");
const QString kConsultReminders = QStringLiteral("今日提醒");
const QString kVisitTabName = QStringLiteral("拜访咨询");

// Gives null both when no such view is found and when the view found has another object name. The
// opening wait therefore does not accept the member cards' view, and the closing wait ends once
// this one is gone.
QWidget *ConsultView(CDriver &d)
{
    QWidget *view = d.findView(kConsultView);
    // The member cards' view has the same class; this one has its own name.
    return view && view->objectName() == QStringLiteral("ConsultView") ? view : nullptr;
}

// Flattens the grid from row 0 on, cells parted by spaces and rows by slashes: rows "a", "b" and
// "c", "d" become "a b/c d". A contains() on the result matches text anywhere in the grid.
QString ConsultGridText(QWidget *grid)
{
    QStringList rows;
    for (int row = 0; row < CDriver::rowCount(grid); ++row)
        rows << CDriver::rowTexts(grid, row).join(u' ');
    return rows.join(u'/');
}

void NewConsultation(Step &s)
{
    s.act([](CDriver &d) {
        QWidget *view = ConsultView(d);
        // Checked before the first click, so a view on somebody else stops the step with nothing
        // entered for the wrong patient.
        if (!d.child<QLineEdit>(view, "edit1003")->text().contains(kConsultPatient))
            throw StepFailed(QStringLiteral("the view is not of ") + kConsultPatient);
        d.click(d.child<QWidget>(view, "button1005"));
        d.choose(d.child<QComboBox>(view, "combo2001"), QStringLiteral("李医生"));
        d.child<QPlainTextEdit>(view, "edit2003")->setPlainText(kConsultQuestion);
        d.click(d.child<QRadioButton>(view, "radio2012"));
        // Counted from the day of the run, across month ends too: on 30 January this sets 1
        // February. Both later waits look for the same offset, so change all three together.
        d.child<QDateEdit>(view, "date2008")->setDate(QDate::currentDate().addDays(2));
        d.screenshot(QStringLiteral("consult-view"), view);
        d.click(d.child<QWidget>(view, "button1004"));
    });
    s.waitFor(QStringLiteral("the consultation listed with its planned visit"), [](CDriver &d) {
        const QString shown = ConsultGridText(d.child<QWidget>(ConsultView(d), "grid"));
        d.note(shown);
        return shown.contains(QStringLiteral("需要关注")) && shown.contains(QStringLiteral("李医生"))
               && shown.contains(QDate::currentDate().addDays(2).toString(Qt::ISODate));
    });
}

void CloseConsultView(Step &s)
{
    s.act([](CDriver &d) {
        // Climbs the parents to the MDI subwindow holding the view. Without one, the loop ends at
        // the topmost parent, and that is closed instead.
        QWidget *frame = ConsultView(d);
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        // Runs from the event loop after this action has returned, not inside it. With the frame
        // as context object, the call is dropped if the frame is destroyed first.
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    s.waitFor(QStringLiteral("the view to close"), [](CDriver &d) { return !ConsultView(d); });
}

void SeeVisitTab(Step &s)
{
    s.act([](CDriver &d) {
        // A reminder window still open from earlier is left first, so the menu opens it again
        // after the consultation was saved.
        if (QWidget *open = d.findWindow(kConsultReminders))
            d.click(d.button(open, QStringLiteral("退出")));
    });
    s.waitFor(QStringLiteral("no reminder window"), [](CDriver &d) { return !d.findWindow(kConsultReminders); });
    OpenFromMenu(s, QStringLiteral("门诊管理"), kConsultReminders);
    s.waitFor(QStringLiteral("the tab ") + kVisitTabName, [](CDriver &d) {
        QWidget *window = d.findWindow(kConsultReminders);
        if (!window)
            return false;
        auto *tabs = d.child<QTabBar>(window, "tabs");
        // The tab is found by its caption, so its position may change. Until the caption turns up
        // the result is false and nothing is selected.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == kVisitTabName) {
                tabs->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    });
    s.waitFor(kConsultPatient + QStringLiteral(" in ") + kVisitTabName, [](CDriver &d) {
        const QString shown = ConsultGridText(d.child<QWidget>(d.window(kConsultReminders), "grid"));
        d.note(shown);
        return shown.contains(QStringLiteral("三日内需要拜访的患者")) && shown.contains(kConsultPatient)
               && shown.contains(QDate::currentDate().addDays(2).toString(Qt::ISODate));
    });
    s.act([](CDriver &d) { d.click(d.button(d.window(kConsultReminders), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the window to hide"), [](CDriver &d) { return !d.findWindow(kConsultReminders); });
}

const StepRegistrar recordConsultation("record a consultation of 王小明 in 导医咨询 and find it in 拜访咨询", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kConsultView);
    s.waitFor(QStringLiteral("the view ") + kConsultView, [](CDriver &d) { return ConsultView(d); });
    NewConsultation(s);
    CloseConsultView(s);
    SeeVisitTab(s);
});

} // namespace
