// Deleting a patient in "患者信息": 赵维修 is registered for the purpose, and
// "删除患者" takes his receipts with their lines, his totals, his plans with
// their items and a picture pasted for him along with him; the windows
// follow to no patient without asking for one.
#include "clinicdata.h"
#include "driver.h"
#include "picturehands.h"
#include "stepparts.h"
#include "upkeepdata.h"

#include "sqlquote.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>

namespace {

// Registers three steps that build on each other: the patient is registered, given a picture, then
// deleted. The deletion is checked first in the database, table by table, and then in the form.
// The last step also needs his id remembered under "deleted patient" beforehand, because his name
// can no longer be looked up once his row is gone.
const QString kPatientDeleteForm = QStringLiteral("患者信息");

const StepRegistrar registerHim("register 赵维修 through 初诊挂号",
                                [](Step &s) { RegisterNewPatient(s, kLeavingPatient, "男"); });

const StepRegistrar pasteForHim("paste a picture of 赵维修 in 患者影像", [](Step &s) {
    PictureHands::OpenPictureView(s, 0);
    s.act([](CDriver &d) {
        // A QImage made from a size alone has undefined pixels, so it is filled before use. It
        // must be on the clipboard before the paste button is clicked.
        QImage picture(200, 150, QImage::Format_RGB32);
        picture.fill(QColor(90, 140, 60));
        QApplication::clipboard()->setImage(picture);
        d.clickLater(d.button(d.findView(PictureHands::kPictureView), QStringLiteral("粘贴图像")));
    });
    s.waitFor(QStringLiteral("his picture stored and shown"), [](CDriver &d) {
        // The count is over all patients of that name and must be exactly 1, so a picture stored
        // twice does not pass. The view has to show it as well.
        const QString stored = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM picture x JOIN patient p ON p.id = x.owner "
                                                         "WHERE p.name = %1").arg(SqlQuote(Text(kLeavingPatient.name))), "n");
        return stored == QStringLiteral("1") && PictureHands::PicturesShown(d, 1);
    });
    CloseView(s, PictureHands::kPictureView);
});

const StepRegistrar deleteHim("delete 赵维修 in 患者信息 with his receipts and plans", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPatientDeleteForm);
    // The delete button is clicked only after his name is shown, so that the form is not still on
    // another patient.
    s.waitFor(QStringLiteral("the form showing 赵维修"), [](CDriver &d) {
        QWidget *form = d.findView(kPatientDeleteForm);
        return form && d.shows(form, Text(kLeavingPatient.name));
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kPatientDeleteForm), QStringLiteral("删除患者"))); });
    AnswerBox(s, QStringLiteral("确定要删除患者：") + Text(kLeavingPatient.name), QMessageBox::Yes);
    s.waitFor(QStringLiteral("him and his charge rows gone"), [](CDriver &d) {
        // The confirmation has been answered by now, so a further box is taken as an error and
        // ends the step at once with its text.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the deletion failed: ") + CDriver::boxText(box));
        const QString patient = SqlQuote(d.recall(QStringLiteral("deleted patient")));
        // Receipt lines and plan items are counted by the known receipt and plan ids, not through
        // their parent rows: a join would find nothing once the parents are gone, even with
        // orphans left. For instance "0|0|1|0|0|0|0" would mean one receipt line remained. The
        // three-value arg() fills every placeholder in one pass, so a percent sign in a value is
        // not replaced again.
        const QString left = d.sqlValue(
            QStringLiteral("SELECT CONCAT((SELECT COUNT(*) FROM patient WHERE id = %1), '|', "
                           "(SELECT COUNT(*) FROM receipt WHERE Client = %1), '|', "
                           "(SELECT COUNT(*) FROM detail WHERE receipt = %2), '|', "
                           "(SELECT COUNT(*) FROM charge_total WHERE client = %1), '|', "
                           "(SELECT COUNT(*) FROM treat_plan WHERE patient = %1), '|', "
                           "(SELECT COUNT(*) FROM tp_detail WHERE tplan = %3), '|', "
                           "(SELECT COUNT(*) FROM picture WHERE owner = %1)) AS n")
                .arg(patient, SqlQuote(Text(kDeletedReceipt)), SqlQuote(Text(kDeletedPlan))),
            "n");
        d.note(QStringLiteral("patient|receipts|lines|totals|plans|items|pictures left: ") + left);
        return left == QStringLiteral("0|0|0|0|0|0|0");
    });
    // Every window follows to no patient; none of them asks for one.
    s.waitFor(QStringLiteral("the form emptied with no message"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("a message after the deletion: ") + CDriver::boxText(box));
        QWidget *form = d.findView(kPatientDeleteForm);
        // The name being gone is not enough: the archive button must be disabled too, as the sign
        // that the form has no patient.
        return form && !d.shows(form, Text(kLeavingPatient.name)) && !d.button(form, QStringLiteral("档案封存"))->isEnabled();
    });
});

} // namespace
