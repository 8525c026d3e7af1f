// The charge history "收费信息" at work for 王晓梅: it follows her when she
// becomes the current patient, shows a receipt's items when it is clicked,
// "调整收费" moves part of a paid receipt from cash to the bank card, and a
// receipt priced from the history is charged from "所有未收费记录" and
// leaves that list. At two workstations, an adjustment saved at one desk
// turns away the other desk's adjustment of the same receipt, opened before.
#include "chargemoves.h"
#include "stepparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

namespace {

using namespace ChargeMoves;

const QString kChargeHistoryHistory = QStringLiteral("收费信息");
const QString kAdjust = QStringLiteral("修改收费信息");
const QString kPicker = QStringLiteral("收费登记表");
const QString kTotals = QStringLiteral("  合  计");

QWidget *History(CDriver &d)
{
    if (QWidget *view = d.findView(kChargeHistoryHistory))
        return view;
    throw StepFailed(QStringLiteral("the view ") + kChargeHistoryHistory + QStringLiteral(" is not shown"));
}

QWidget *Receipts(CDriver &d) { return d.child<QWidget>(History(d), "2121"); }

// The history's totals row (need, paid) and the patient's balance.
QStringList Totals(CDriver &d)
{
    QWidget *grid = Receipts(d);
    const QStringList totals = CDriver::rowTexts(grid, CDriver::rowCount(grid) - 1);
    if (totals.value(0) != kTotals)
        return {};
    return {totals.value(3), totals.value(5), EditText(d, History(d), "3029")};
}

void ShowHistory(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kChargeHistoryHistory);
    s.waitFor(QStringLiteral("the view ") + kChargeHistoryHistory, [](CDriver &d) { return d.findView(kChargeHistoryHistory); });
}

const StepRegistrar follow("see 收费信息 follow 王晓梅 with no receipts yet", [](Step &s) {
    ShowHistory(s);
    s.waitFor(kChargeHistoryHistory + QStringLiteral(" of ") + Text(kPatients[2].name), [](CDriver &d) {
        const QString name = EditText(d, History(d), "3040");
        const QStringList totals = Totals(d);
        d.note(QStringLiteral("patient %1, %2 rows, totals %3")
                   .arg(name)
                   .arg(CDriver::rowCount(Receipts(d)))
                   .arg(totals.join(QLatin1Char('/'))));
        return name == Text(kPatients[2].name) && CDriver::rowCount(Receipts(d)) == 2
               && totals == QStringList({QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")});
    });
});

const StepRegistrar adjust("adjust the split of the paid receipt in 调整收费", [](Step &s) {
    ShowHistory(s);
    // The paid receipt: its items show when it is clicked.
    ClickGridRow(s, QStringLiteral("the paid receipt of 225.00"), [](CDriver &d) { return History(d); }, "2121",
                 {QStringLiteral("225.00"), QString()}, false);
    s.waitFor(QStringLiteral("its two items"), [](CDriver &d) {
        auto *items = d.child<QTreeWidget>(History(d), "1195");
        QStringList names;
        for (int i = 0; i < items->topLevelItemCount(); ++i)
            names << items->topLevelItem(i)->text(0);
        d.note(names.join(QLatin1Char(',')));
        return names.contains(kScaling) && names.contains(kStitches);
    });
    s.act([](CDriver &d) { d.clickLater(d.button(History(d), QStringLiteral("调整收费"))); });
    s.waitFor(QStringLiteral("the dialog ") + kAdjust, [](CDriver &d) { return d.findWindow(kAdjust); });
    s.act([](CDriver &d) { d.type(d.child<QLineEdit>(d.window(kAdjust), "3007"), QStringLiteral("25")); });
    s.waitFor(QStringLiteral("cash down to 200.00 of 225.00"), [](CDriver &d) {
        QWidget *dialog = d.window(kAdjust);
        const QString cash = EditText(d, dialog, "3005");
        d.note(QStringLiteral("cash %1 of %2").arg(cash, EditText(d, dialog, "3028")));
        return cash == QStringLiteral("200.00") && EditText(d, dialog, "3028") == QStringLiteral("225.00");
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kAdjust), "1181")); });
    ConfirmAndClose(s, QStringLiteral("请确认收费信息记录填写是否正确"), [](CDriver &d) { return !d.findWindow(kAdjust); });
    s.waitFor(QStringLiteral("the paid total unchanged"), [](CDriver &d) {
        const QStringList totals = Totals(d);
        d.note(totals.join(QLatin1Char('/')));
        return totals.value(0) == QStringLiteral("225.00") && totals.value(1) == QStringLiteral("225.00");
    });
});

// The list's cells of a priced, unpaid receipt of 拆线.
const QStringList kUnpaidStitches{QStringLiteral("50.00"), QStringLiteral("未付费")};

// 拆线 priced for the current patient from 收费信息's 新收费, until the list shows it unpaid.
void PriceStitches(Step &s)
{
    ShowHistory(s);
    s.act([](CDriver &d) { d.clickLater(d.button(History(d), QStringLiteral("新收费"))); });
    s.waitFor(QStringLiteral("the charge dialog"), [](CDriver &) { return FindChargeDialog() != nullptr; });
    AddFromTree(s, kStitches);
    SavePriced(s);
    s.waitFor(kChargeHistoryHistory + QStringLiteral(" to list the unpaid 50.00"),
              [](CDriver &d) { return RowWithAll(Receipts(d), kUnpaidStitches) > 0; });
}

const StepRegistrar picker("price a second receipt and charge it from 所有未收费记录", [](Step &s) {
    PriceStitches(s);
    s.act([](CDriver &d) { d.clickLater(d.button(History(d), QStringLiteral("所有未收费记录"))); });
    s.waitFor(QStringLiteral("the dialog ") + kPicker, [](CDriver &d) { return d.findWindow(kPicker); });
    ClickGridRow(s, QStringLiteral("the unpaid row of 50.00"), [](CDriver &d) { return d.window(kPicker); }, "2121",
                 {Text(kPatients[2].name), QStringLiteral("50.00")}, false);
    s.waitFor(QStringLiteral("the row focused"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPicker), "2121");
        return CDriver::rowTexts(grid, CDriver::focusRow(grid)).contains(QStringLiteral("50.00"));
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-7g-unpaid-picker"), d.window(kPicker));
        d.clickLater(d.child<QWidget>(d.window(kPicker), "1004"));
    });
    ChargeInCash(s, QStringLiteral("50.00"));
    s.waitFor(QStringLiteral("the charged receipt gone from ") + kPicker, [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPicker), "2121");
        return RowWithAll(grid, {Text(kPatients[2].name), QStringLiteral("50.00")}) < 0;
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kPicker), "2")); });
    s.waitFor(QStringLiteral("the picker to close"), [](CDriver &d) { return !d.findWindow(kPicker); });
    s.waitFor(kChargeHistoryHistory + QStringLiteral(" with both receipts paid and no debt"), [](CDriver &d) {
        const QStringList totals = Totals(d);
        d.note(totals.join(QLatin1Char('/')));
        return RowWithAll(Receipts(d), {QStringLiteral("未付费")}) < 0
               && totals == QStringList({QStringLiteral("275.00"), QStringLiteral("275.00"), QStringLiteral("0.00")});
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-7i-charge-history"), History(d)); });
});

// With refunds on, a paid receipt is refunded, an unpaid one voided: 王晓梅's
// receipt of 拆线, priced and not paid, is voided with "作 废". Its counter-
// receipt negates it and the list no longer shows it.
const StepRegistrar voidPriced("price 拆线 for 王晓梅 and void it with 作废 in 收费信息", [](Step &s) {
    PriceStitches(s);
    ClickGridRow(s, QStringLiteral("the unpaid receipt of 50.00"), [](CDriver &d) { return History(d); }, "2121",
                 kUnpaidStitches, false);
    s.act([](CDriver &d) { d.clickLater(d.button(History(d), QStringLiteral("作 废"))); });
    AnswerBox(s, QStringLiteral("确定要作废收费记录"), QMessageBox::Yes);
    s.waitFor(QStringLiteral("the receipt voided with its counter-receipt, gone from the list"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the void failed: ") + CDriver::boxText(box));
        const QString voided = d.sqlValue(
            QStringLiteral("SELECT CONCAT(COUNT(*), '/', SUM(r.original = ''), '/', SUM(r.fee_need) = 0) AS v "
                           "FROM receipt r JOIN patient p ON p.id = r.Client WHERE p.name = '王晓梅' AND r.iscancel = 1"),
            "v");
        // Voided rows / of them the receipt itself / the two netting to nothing.
        d.note(QStringLiteral("voided %1").arg(voided));
        return voided == QStringLiteral("2/1/1") && RowWithAll(Receipts(d), kUnpaidStitches) < 0;
    });
});

// The adjusting dialog of the current patient's paid receipt of 120.00.
void OpenAdjustOf120(Step &s)
{
    ShowHistory(s);
    ClickGridRow(s, QStringLiteral("the paid receipt of 120.00"), [](CDriver &d) { return History(d); }, "2121",
                 {QStringLiteral("120.00"), QString()}, false);
    s.act([](CDriver &d) { d.clickLater(d.button(History(d), QStringLiteral("调整收费"))); });
    s.waitFor(QStringLiteral("the dialog ") + kAdjust, [](CDriver &d) { return d.findWindow(kAdjust); });
}

// Moves part of the 120.00 in cash to the bank card and saves.
void MoveToBankCard(Step &s, const QString &card, const QString &cash)
{
    s.act([card](CDriver &d) { d.type(d.child<QLineEdit>(d.window(kAdjust), "3007"), card); });
    s.waitFor(QStringLiteral("cash down to ") + cash, [cash](CDriver &d) {
        const QString shown = EditText(d, d.window(kAdjust), "3005");
        d.note(QStringLiteral("cash %1").arg(shown));
        return shown == cash;
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kAdjust), "1181")); });
}

const QString kFirstSaved = QStringLiteral("adjustment saved");
const QString kSecondOpen = QStringLiteral("adjustment open");

const StepRegistrar paidTold("tell the other workstation the receipt is paid",
                             [](Step &s) { TellOtherDesk(s, QStringLiteral("receipt paid")); });

const StepRegistrar paidAwaited("wait for the other workstation's paid receipt",
                                [](Step &s) { AwaitOtherDesk(s, QStringLiteral("receipt paid")); });

const StepRegistrar adjustFirst("adjust 欧'阳娜's receipt while the other workstation's adjustment is open", [](Step &s) {
    OpenAdjustOf120(s);
    AwaitOtherDesk(s, kSecondOpen);
    MoveToBankCard(s, QStringLiteral("20"), QStringLiteral("100.00"));
    ConfirmAndClose(s, QStringLiteral("请确认收费信息记录填写是否正确"), [](CDriver &d) { return !d.findWindow(kAdjust); });
    TellOtherDesk(s, kFirstSaved);
});

const StepRegistrar adjustSecond("see the adjustment of 欧'阳娜's receipt refused once the other workstation saved one",
                                 [](Step &s) {
    OpenAdjustOf120(s);
    TellOtherDesk(s, kSecondOpen);
    AwaitOtherDesk(s, kFirstSaved);
    // 李医生 was added at the other desk after this one started: its staff
    // list learnt of him, and the receipt's doctor is shown chosen.
    s.act([](CDriver &d) {
        auto *doctor = d.child<QComboBox>(d.window(kAdjust), "3043");
        if (doctor->currentText() != QStringLiteral("李医生"))
            throw StepFailed(QStringLiteral("就诊医生 shows \"%1\" (%2 of %3), not the receipt's 李医生")
                                 .arg(doctor->currentText())
                                 .arg(doctor->currentIndex())
                                 .arg(doctor->count()));
    });
    MoveToBankCard(s, QStringLiteral("30"), QStringLiteral("90.00"));
    AnswerBox(s, QStringLiteral("请确认收费信息记录填写是否正确"), QMessageBox::Ok);
    AnswerBox(s, QStringLiteral("本收费单已被修改，无法收费！"), QMessageBox::Ok);
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("second-desk-adjust-refused"), d.window(kAdjust));
        d.clickLater(d.child<QWidget>(d.window(kAdjust), "2"));
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kAdjust); });
});

} // namespace

namespace {

// At a branch served by a transfer station: "远程刷新" fetches the patient's
// receipts of other branches from the head office into this database.
const StepRegistrar remote("see 王小明's receipt of another branch in 收费信息 after 远程刷新", [](Step &s) {
    s.act([](CDriver &d) {
        auto *outer = d.child<QCheckBox>(History(d), "2075");
        if (!outer->isChecked())
            d.click(outer);
        d.click(d.child<QWidget>(History(d), "2125"));
    });
    s.within(60).waitFor(QStringLiteral("\"请求已完成！\" and the other branch's receipt of 88.00"), [](CDriver &d) {
        const QString status = d.child<QWidget>(History(d), "2127")->property("text").toString();
        const QStringList totals = Totals(d);
        d.note(QStringLiteral("%1, totals %2").arg(status, totals.join(QLatin1Char('/'))));
        if (status == QStringLiteral("请求超时！"))
            throw StepFailed(status);
        return status == QStringLiteral("请求已完成！") && totals.value(0) == QStringLiteral("88.00");
    });
});

} // namespace
