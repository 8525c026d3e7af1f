// "患者信息" with an unsaved edit while another workstation saves the same
// patient: its row is written over Q8's connection and its change notice
// handed over as the messaging does. A field the other desk changed and this
// desk left alone is kept by the save beside this desk's own; a field both
// changed makes the save refused with the shared text, the other desk's
// value stored and shown.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QElapsedTimer>
#include <QLineEdit>

#include <memory>

namespace PatientFormDeskSteps {
namespace {

const QString kInfoForm = QStringLiteral("患者信息");
const QString kFormChangedElsewhere = QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！");

QWidget *InfoForm(CDriver &d)
{
    QWidget *form = d.findView(kInfoForm);
    if (!form)
        throw StepFailed(QStringLiteral("the form ") + kInfoForm + QStringLiteral(" is not open"));
    return form;
}

QLineEdit *InfoEdit(CDriver &d, const QString &label)
{
    QWidget *field = d.field(InfoForm(d), label);
    auto *edit = qobject_cast<QLineEdit *>(field);
    if (!edit)
        edit = field->findChild<QLineEdit *>();
    if (!edit)
        throw StepFailed(QStringLiteral("the field %1 is no edit").arg(label));
    return edit;
}

QAbstractButton *SaveButton(CDriver &d)
{
    return d.button(InfoForm(d), QStringLiteral("保存修改"));
}

QString PatientId(CDriver &d)
{
    const QString id = d.sqlValue(QStringLiteral("SELECT id FROM patient WHERE name = %1").arg(SqlQuote(Shown(kPatients[1].name))), "id");
    if (id.isEmpty())
        throw StepFailed(QStringLiteral("欧'阳娜 is not stored"));
    return id;
}

QString StoredColumn(CDriver &d, const char *column)
{
    return d.sqlValue(QStringLiteral("SELECT %1 FROM patient WHERE id = %2").arg(QLatin1String(column), SqlQuote(PatientId(d))),
                      column);
}

struct DeskEdit {
    QString typedLabel;      // the field this desk types into
    QString typed;
    const char *otherColumn;  // the column the other desk writes
    QString otherValue;
};

// Opens the form on 欧'阳娜, types the edit, lets the other desk save and
// notify, and waits until the notice has had time to be taken in; the form
// keeps what was typed.
void EditWhileOtherDeskSaves(Step &s, const DeskEdit &edit)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kInfoForm);
    s.waitFor(QStringLiteral("the form on 欧'阳娜"), [](CDriver &d) {
        if (!d.findView(kInfoForm))
            return false;
        const QString name = InfoEdit(d, QStringLiteral("姓名"))->text();
        d.note(name);
        return name == Shown(kPatients[1].name) || name == Text(kPatients[1].name);
    });
    auto since = std::make_shared<QElapsedTimer>();
    s.act([edit, since](CDriver &d) {
        d.type(InfoEdit(d, edit.typedLabel), edit.typed);
        if (!SaveButton(d)->isEnabled())
            throw StepFailed(QStringLiteral("typing offers no 保存修改"));
        const QString id = PatientId(d);
        d.sql(QStringLiteral("UPDATE patient SET %1 = %2 WHERE id = %3")
                  .arg(QLatin1String(edit.otherColumn), SqlQuote(edit.otherValue), SqlQuote(id)));
        d.receiveNotice(NET_PATIENT_CHANGED, id.toUtf8());
        since->start();
    });
    s.waitFor(QStringLiteral("the notice taken in, the typed edit kept"), [edit, since](CDriver &d) {
        const QString shown = InfoEdit(d, edit.typedLabel)->text();
        if (shown != edit.typed)
            throw StepFailed(QStringLiteral("the other desk's notice replaced the typed \"%1\" by \"%2\"").arg(edit.typed, shown));
        return since->elapsed() > 1500 && SaveButton(d)->isEnabled();
    });
    s.act([](CDriver &d) { d.clickLater(SaveButton(d)); });
}

const StepRegistrar merged("type 欧'阳娜's phone in 患者信息 while another desk changes her address, save and keep both", [](Step &s) {
    const DeskEdit edit{QStringLiteral("电话"), QStringLiteral("010-66668888"), "address", QStringLiteral("西城区二龙路八号")};
    EditWhileOtherDeskSaves(s, edit);
    s.waitFor(QStringLiteral("the save done, both values stored and shown"), [edit](CDriver &d) {
        if (SaveButton(d)->isEnabled())
            return false;
        const QString phone = StoredColumn(d, "phone"), address = StoredColumn(d, "address");
        const QString shown = InfoEdit(d, QStringLiteral("地址"))->text();
        d.note(QStringLiteral("stored %1 / %2, shown %3").arg(phone, address, shown));
        if (phone != edit.typed || address != edit.otherValue)
            throw StepFailed(QStringLiteral("stored phone \"%1\", address \"%2\"").arg(phone, address));
        return shown == edit.otherValue;
    });
    CloseView(s, kInfoForm);
});

const StepRegistrar refused("type 欧'阳娜's phone in 患者信息 while another desk changes the same phone and see the save refused",
                            [](Step &s) {
    const DeskEdit edit{QStringLiteral("电话"), QStringLiteral("010-11112222"), "phone", QStringLiteral("010-77778888")};
    EditWhileOtherDeskSaves(s, edit);
    AnswerBox(s, kFormChangedElsewhere, QMessageBox::Ok);
    s.waitFor(QStringLiteral("the other desk's phone stored and shown"), [edit](CDriver &d) {
        if (d.messageBox())
            return false;
        const QString stored = StoredColumn(d, "phone"), shown = InfoEdit(d, edit.typedLabel)->text();
        d.note(QStringLiteral("stored %1, shown %2").arg(stored, shown));
        if (stored != edit.otherValue)
            throw StepFailed(QStringLiteral("the stored phone is \"%1\"").arg(stored));
        return shown == edit.otherValue && !SaveButton(d)->isEnabled();
    });
    CloseView(s, kInfoForm);
});

} // namespace
} // namespace PatientFormDeskSteps
