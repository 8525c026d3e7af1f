// A second desk's change met by a save at this desk, one window of each
// module: the other desk is played by a statement over Q8's own connection
// while the window has the row open (the day runs one Q8). The save is
// refused with the window's text, and what the other desk stored stays.
#include "appointmentpatient.h"
#include "clinicdata.h"
#include "directoryhands.h"
#include "driver.h"
#include "picturehands.h"
#include "registerhands.h"
#include "stepparts.h"

#include "qznimagebox.h"
#include "sqlquote.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

// Named, so that the unity build keeps these names apart from other steps'.
namespace DeskChangeSteps {
namespace {

// The shared text of every module (the driver sees no module headers).
const QString kChangedElsewhere = QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重试！");

QWidget *OpenView(CDriver &d, const QString &title)
{
    QWidget *view = d.findView(title);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + title + QStringLiteral(" is not open"));
    return view;
}

QWidget *ViewGrid(CDriver &d, const QString &title)
{
    return d.child<QWidget>(OpenView(d, title), "grid");
}

// Types text into a cell of the view's grid as a user does; then the other
// desk writes its statement and this desk presses 保存, told the change.
void TypeCellOverOtherDesk(Step &s, const QString &title, std::function<int(CDriver &)> row, int column, const QString &text,
                           const QString &otherDesk)
{
    s.act([title, row, column](CDriver &d) { EditRegisterCell(ViewGrid(d, title), row(d), column); });
    s.waitFor(QStringLiteral("the cell's editor"), [title](CDriver &d) { return OpenRegisterEditor<QLineEdit>(ViewGrid(d, title)); });
    s.act([title, text](CDriver &d) {
        QLineEdit *edit = OpenRegisterEditor<QLineEdit>(ViewGrid(d, title));
        d.type(edit, text);
        d.key(edit, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("保存 offered"), [title](CDriver &d) { return d.button(OpenView(d, title), QStringLiteral("保存"))->isEnabled(); });
    s.act([title, otherDesk](CDriver &d) {
        d.sql(otherDesk);
        d.clickLater(d.button(OpenView(d, title), QStringLiteral("保存")));
    });
    AnswerBox(s, kChangedElsewhere, QMessageBox::Ok);
}

// Closes the view as its frame's close box does and answers its question
// whether to keep the unsaved edit with "否".
void CloseViewDroppingEdit(Step &s, const QString &title, const QString &question)
{
    s.act([title](CDriver &d) {
        QWidget *frame = d.findView(title);
        while (frame && !qobject_cast<QMdiSubWindow *>(frame) && frame->parentWidget())
            frame = frame->parentWidget();
        if (!frame)
            throw StepFailed(QStringLiteral("the view ") + title + QStringLiteral(" is not open"));
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    });
    AnswerBox(s, question, QMessageBox::No);
    s.waitFor(QStringLiteral("the view ") + title + QStringLiteral(" to close"), [title](CDriver &d) { return !d.findView(title); });
}

// Lab orders: this desk types a note while the other desk stored its own.
const QString kOrderView = QStringLiteral("加工单");
const QString kOtherNote = QStringLiteral("技工室来电：改为全瓷");

QWidget *OrderView(CDriver &d)
{
    return OpenView(d, kOrderView);
}

const StepRegistrar labOrder("change the note of 欧'阳娜's order in 加工单 after another desk did and see it told", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kOrderView);
    s.waitFor(QStringLiteral("欧'阳娜's order open to edit"), [](CDriver &d) {
        QWidget *view = d.findView(kOrderView);
        return view && d.child<QPlainTextEdit>(view, "2193")->isEnabled() && !d.child<QWidget>(view, "1181")->isEnabled();
    });
    s.act([](CDriver &d) {
        auto *note = d.child<QPlainTextEdit>(OrderView(d), "2193");
        note->setFocus(Qt::OtherFocusReason);
        d.typeKeys(note, QStringLiteral("周五取件"));
        if (!d.child<QWidget>(OrderView(d), "1181")->isEnabled())
            throw StepFailed(QStringLiteral("typing a note offers no 保存"));
        d.sql(QStringLiteral("UPDATE task SET note = %1").arg(SqlQuote(kOtherNote)));
        d.clickLater(d.button(OrderView(d), QStringLiteral("保存")));
    });
    AnswerBox(s, kChangedElsewhere, QMessageBox::Ok);
    s.act([](CDriver &d) {
        const QString stored = d.sqlValue(QStringLiteral("SELECT note FROM task"), "note");
        if (stored != kOtherNote)
            throw StepFailed(QStringLiteral("the stored note is \"%1\"").arg(stored));
    });
    CloseViewDroppingEdit(s, kOrderView, QStringLiteral("加工单内容已被修改，需要保存吗？"));
});

// Salaries: this desk corrects 李医生's first addition of the month to 3100
// while the other desk stored 3500; 查询 then shows the other desk's value.
const QString kSalarySheet = QStringLiteral("工资管理");
const QString kOtherPay = QStringLiteral("3500.00");

QWidget *SalaryGrid(CDriver &d)
{
    return ViewGrid(d, kSalarySheet);
}

int DoctorSalaryRow(CDriver &d)
{
    return GridRow(SalaryGrid(d), 0, Text(kDoctorName));
}

const StepRegistrar salary("correct 李医生's pay in 工资管理 after another desk did and see it told", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kSalarySheet);
    s.waitFor(QStringLiteral("李医生's row paid 3000.00"), [](CDriver &d) {
        if (!d.findView(kSalarySheet))
            return false;
        const int row = DoctorSalaryRow(d);
        d.note(row > 0 ? CDriver::rowTexts(SalaryGrid(d), row).join(u' ') : QString());
        return row > 0 && CDriver::rowTexts(SalaryGrid(d), row).value(1) == QStringLiteral("3000.00");
    });
    TypeCellOverOtherDesk(s, kSalarySheet, DoctorSalaryRow, 1, QStringLiteral("3100"),
                          QStringLiteral("UPDATE salary s JOIN worker w ON w.id = s.worker SET s.value = 3500 "
                                         "WHERE w.name = %1 AND s.value = 3000")
                              .arg(SqlQuote(Text(kDoctorName))));
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kSalarySheet), QStringLiteral("查询"))); });
    AnswerBox(s, QStringLiteral("工资单内容已被修改，需要保存吗？"), QMessageBox::No);
    s.waitFor(QStringLiteral("the other desk's 3500.00 shown after 查询"), [](CDriver &d) {
        const int row = DoctorSalaryRow(d);
        d.note(row > 0 ? CDriver::rowTexts(SalaryGrid(d), row).join(u' ') : QString());
        return row > 0 && CDriver::rowTexts(SalaryGrid(d), row).value(1) == kOtherPay;
    });
});

// The cash journal: this desk renames the expense while the other desk
// corrected it; 查询, its edit dropped, shows the other desk's.
const QString kCashView = QStringLiteral("现金日记");
constexpr int kCashRemarkColumn = 2;

int CashRow(CDriver &d, const QString &remark)
{
    return GridRow(ViewGrid(d, kCashView), kCashRemarkColumn, remark);
}

const StepRegistrar cash("rename the expense in 现金日记帐 after another desk did and see it told", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), QStringLiteral("现金日记帐"));
    s.waitFor(QStringLiteral("the expense 材料费"), [](CDriver &d) { return d.findView(kCashView) && CashRow(d, QStringLiteral("材料费")) > 0; });
    TypeCellOverOtherDesk(s, kCashView, [](CDriver &d) { return CashRow(d, QStringLiteral("材料费")); }, kCashRemarkColumn,
                          QStringLiteral("材料与耗材"), QStringLiteral("UPDATE account_cash SET Remark = '牙科材料费' WHERE Remark = '材料费'"));
    s.act([](CDriver &d) { d.clickLater(d.button(OpenView(d, kCashView), QStringLiteral("查询"))); });
    AnswerBox(s, QStringLiteral("表格内容被改变"), QMessageBox::Cancel);
    s.waitFor(QStringLiteral("the other desk's 牙科材料费 after 查询"), [](CDriver &d) {
        return CashRow(d, QStringLiteral("牙科材料费")) > 0 && CashRow(d, QStringLiteral("材料与耗材")) < 0;
    });
});

// Bookings: the patient is deleted at the other desk while this desk's
// "患者预约" is open for him.
const QString kGoneName = QStringLiteral("钱已删");
const QString kBookingDialog = QStringLiteral("患者预约");

const StepRegistrar booking("book 钱已删 in 患者预约 while another desk deletes him and see it refused", [](Step &s) {
    MakeAppointmentPatient(s, {kGoneName, QStringLiteral("男"), QStringLiteral("13700000128"), QStringLiteral("S0128"), false});
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("新建预约")); });
    s.waitFor(QStringLiteral("the dialog ") + kBookingDialog + QStringLiteral(" for ") + kGoneName, [](CDriver &d) {
        QWidget *dialog = d.findWindow(kBookingDialog);
        return dialog && d.child<QLineEdit>(dialog, "name")->text() == kGoneName;
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kBookingDialog);
        d.choose(d.child<QComboBox>(dialog, "doctor"), Text(kDoctorName));
        d.child<QTimeEdit>(dialog, "start")->setTime(QTime(16, 0));
        d.child<QTimeEdit>(dialog, "end")->setTime(QTime(16, 30));
        d.sql(QStringLiteral("DELETE FROM patient WHERE name = %1").arg(SqlQuote(kGoneName)));
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    AnswerBox(s, QStringLiteral("该患者已被删除"), QMessageBox::Ok);
    s.act([](CDriver &d) {
        if (QWidget *dialog = d.findWindow(kBookingDialog))
            d.keyLater(dialog, Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close with nothing booked"), [](CDriver &d) {
        if (d.findWindow(kBookingDialog))
            return false;
        const QString orphans = d.sqlValue(
            QStringLiteral("SELECT COUNT(*) AS n FROM booking WHERE patient NOT IN (SELECT id FROM patient)"), "n");
        if (orphans != QStringLiteral("0"))
            throw StepFailed(QStringLiteral("%1 appointment(s) of a deleted patient stored").arg(orphans));
        return true;
    });
});

// The directory: this desk changes the supplier's phone while the other
// desk stored another one.
const QString kSupplier = QStringLiteral("华美义齿");
const QString kOtherPhone = QStringLiteral("0571-7777");

const StepRegistrar directory("change 华美义齿's phone in 区域/机构 after another desk did and see it told", [](Step &s) {
    using DirectoryHands::Item;
    using DirectoryHands::Tree;
    using DirectoryHands::kEditor;
    DirectoryHands::OpenEditor(s);
    s.act([](CDriver &d) {
        QTreeWidgetItem *supplier = Item(d, kSupplier);
        if (!supplier)
            throw StepFailed(QStringLiteral("no ") + kSupplier + QStringLiteral(" in the tree"));
        Tree(d)->setCurrentItem(supplier);
    });
    s.waitFor(kSupplier + QStringLiteral("'s phone shown"), [](CDriver &d) {
        return d.child<QLineEdit>(d.window(kEditor), "phone")->text() == QStringLiteral("0571-8888");
    });
    s.act([](CDriver &d) {
        QWidget *editor = d.window(kEditor);
        d.type(d.child<QLineEdit>(editor, "phone"), QStringLiteral("0571-9999"));
        d.sql(QStringLiteral("UPDATE plant SET phone = %1 WHERE name = %2").arg(SqlQuote(kOtherPhone), SqlQuote(kSupplier)));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    AnswerBox(s, kChangedElsewhere, QMessageBox::Ok);
    s.act([](CDriver &d) {
        const QString stored = d.sqlValue(QStringLiteral("SELECT phone FROM plant WHERE name = %1").arg(SqlQuote(kSupplier)), "phone");
        if (stored != kOtherPhone)
            throw StepFailed(QStringLiteral("the stored phone is ") + stored);
        d.clickLater(d.button(d.window(kEditor), QStringLiteral("退出")));
    });
    AnswerBox(s, QStringLiteral("内容已被修改，需要保存吗？"), QMessageBox::No);
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kEditor); });
});

// The daily registers: this desk changes a cell of the first entry while the
// other desk stored another value; 查询 then shows the other desk's.
struct RegisterChange {
    QString view;
    int column;
    QString before, typed, otherDesk, after;
};

void ChangeRegisterOverOtherDesk(Step &s, const RegisterChange &change)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), change.view);
    s.waitFor(change.before + QStringLiteral(" in the first row"), [change](CDriver &d) {
        return d.findView(change.view) && CDriver::rowTexts(ViewGrid(d, change.view), 1).value(change.column) == change.before;
    });
    TypeCellOverOtherDesk(s, change.view, [](CDriver &) { return 1; }, change.column, change.typed, change.otherDesk);
    s.act([change](CDriver &d) { d.clickLater(d.button(OpenView(d, change.view), QStringLiteral("查询"))); });
    s.waitFor(QStringLiteral("the other desk's ") + change.after + QStringLiteral(" after 查询, nothing left to save"), [change](CDriver &d) {
        const QStringList row = CDriver::rowTexts(ViewGrid(d, change.view), 1);
        d.note(row.join(u' '));
        return row.value(change.column) == change.after && !d.button(OpenView(d, change.view), QStringLiteral("保存"))->isEnabled();
    });
}

const StepRegistrar disinfection("rename the entry in 消毒登记 after another desk did and see it told", [](Step &s) {
    ChangeRegisterOverOtherDesk(s, {QStringLiteral("消毒登记"), 3, QStringLiteral("高压灭菌器械盘"), QStringLiteral("低温消毒器械盘"),
                                    QStringLiteral("UPDATE disinfection SET title = '超声清洗器械盘'"), QStringLiteral("超声清洗器械盘")});
});

const StepRegistrar repair("change the repair's cost in 器械维修 after another desk did and see it told", [](Step &s) {
    ChangeRegisterOverOtherDesk(s, {QStringLiteral("器械维修"), 10, QStringLiteral("12345.67"), QStringLiteral("12000"),
                                    QStringLiteral("UPDATE device_maintenance SET cost = 11111.11"), QStringLiteral("11111.11")});
});

// Pictures: this desk turns 王小明's only picture while the other desk
// saved an edit of it; the turn is kept as a new picture and the other
// desk's copy stays the picture's.
using namespace PictureHands;

const QString kOtherCopy = QStringLiteral("2026\\12\\16\\other-desk-edit.jpg");

const StepRegistrar picture("turn 王小明's picture in 患者影像 after another desk changed it and keep the turn as a new picture", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPictureView);
    s.waitFor(QStringLiteral("one thumbnail"), [](CDriver &d) { return d.findView(kPictureView) && PicturesShown(d, 1); });
    s.act([](CDriver &d) {
        d.sql(QStringLiteral("UPDATE picture SET Path = %1").arg(SqlQuote(kOtherCopy)));
        CQZNImageBox *box = PictureBox(d);
        QWidget *viewport = box->viewport();
        const QPoint at = box->visualItemRect(box->item(0)).center();
        QTimer::singleShot(0, viewport, [viewport, at] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &click);
        });
    });
    s.waitFor(QStringLiteral("the picture's menu"), [](CDriver &) { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); });
    s.act([](CDriver &d) {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("顺时针旋转"))
                menu->setActiveAction(action);
        }
        d.keyLater(menu, Qt::Key_Return);
    });
    AnswerBox(s, QStringLiteral("该图像已被其他工作站修改或删除"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the turn shown as a second picture"), [](CDriver &d) { return PicturesShown(d, 2); });
    s.act([](CDriver &d) {
        const QString kept = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM picture WHERE Path = %1").arg(SqlQuote(kOtherCopy)), "n");
        if (kept != QStringLiteral("1"))
            throw StepFailed(QStringLiteral("the other desk's copy is no longer stored"));
    });
    CloseView(s, kPictureView);
});

} // namespace
} // namespace DeskChangeSteps
