// The member-card window "会员管理": a card of the current patient opened
// with its first money and a swipe password from "开卡", then recharged with
// "充值" and that password, its voucher offered for printing, and a refund of
// more than it holds refused; a card opened
// for a patient found through "已有患者" and its password cleared in "修改卡";
// the list follows each change. A card from before is cancelled with "注销"
// and stays at zero through the balance repair. The card type 金卡 is made
// earlier in the day in "折扣方案".
#include "driver.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QDateTime>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Each step opens the list, picks a card or a dialog, fills the dialog, answers its boxes and then
// waits for the card's row to show the new figures. ExpectCardRow is the common end of these
// paths, and OpenForFound is shared by the two steps that search for a patient. The steps build on
// each other's cards: M0001 goes from 200.00 to 300.00 and is then used for the refund, M0003 must
// exist before its password is cleared, and M0002 must be cancelled before it is read after the
// repair.
const QString kView = QStringLiteral("会员管理");
const QString kOpening = QStringLiteral("开卡");
const QString kRecharge = QStringLiteral("充值");
const QString kCode = QStringLiteral("M0001");
const QString kPassword = QStringLiteral("1234");
const QString kCancelled = QStringLiteral("M0002");
const QString kCancelling = QStringLiteral("注销");
const QString kFoundCode = QStringLiteral("M0003");
const QString kFoundHolder = QStringLiteral("王晓梅");
const QString kChanging = QStringLiteral("修改卡");
const QString kPrinting = QStringLiteral("打印");

// Card list columns the steps read.
enum { kCodeColumn = 0, kHolder = 2, kBalance = 6, kBonus = 7, kState = 11 };

// Throws for a view that is not open, so the helpers built on it need no check of their own and
// the step fails with a clear reason.
QWidget *View(CDriver &d)
{
    QWidget *view = d.findView(kView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kView + QStringLiteral(" is not open"));
    return view;
}

QWidget *Cards(CDriver &d) { return d.child<QWidget>(View(d), "grid3100"); }

void TypeInto(CDriver &d, QWidget *dialog, const char *edit, const QString &text)
{
    d.type(d.child<QLineEdit>(dialog, edit), text);
}

// The card's row as the list shows it once it holds those balances.
void ExpectCardRow(Step &s, const QString &code, const QString &holder, const QString &balance, const QString &bonus,
                   const QString &state = QStringLiteral("正常"))
{
    // The whole row is compared in one wait, so a list that is only partly refreshed does not
    // pass. A card that is not found gives an empty list of cells, and value() then returns empty
    // strings, which match no expected holder. The parameters are captured by value, so the check
    // does not depend on the caller's variables.
    s.waitFor(QStringLiteral("the card %1 of %2 listed with %3 and %4, %5").arg(code, holder, balance, bonus, state),
              [code, holder, balance, bonus, state](CDriver &d) {
                  const int row = GridRow(Cards(d), kCodeColumn, code);
                  const QStringList cells = row > 0 ? CDriver::rowTexts(Cards(d), row) : QStringList();
                  d.note(cells.join(u' '));
                  return cells.value(kHolder) == holder && cells.value(kBalance) == balance
                         && cells.value(kBonus) == bonus && cells.value(kState) == state;
              });
}

// "查询": the cards used in the last 30 days, read again.
void ListRecent(Step &s)
{
    // Only posts the click and waits for nothing; the callers follow it with ExpectCardRow, which
    // waits for the list to show the card as expected.
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(View(d), "button2072")); });
}

void OpenView(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kView);
    s.waitFor(QStringLiteral("the view ") + kView, [](CDriver &d) { return d.findView(kView) != nullptr; });
}

// Waits until the dialog is really gone, so that the next action meets the list and not a window
// still in front of it.
void CloseDialog(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("退 出"))); });
    s.waitFor(QStringLiteral("the dialog ") + title + QStringLiteral(" to close"),
              [title](CDriver &d) { return !d.findWindow(title); });
}

// The day's cards are 金卡, chosen in the opening dialog as a user does
// where other card types (a chain's 年卡) come first in its list.
void ChooseGoldType(CDriver &d, QWidget *dialog)
{
    d.choose(d.child<QWidget>(dialog, "combo2008"), QStringLiteral("金卡"));
}

// Opens the card with 200 and a bonus of 20, then recharges it by 100. The step ends with the
// recharge dialog still open, and printVoucher takes over from there, so no step that needs the
// list may come between them.
const StepRegistrar openCard("open a member card for 欧'阳娜 in 会员管理 and recharge it", [](Step &s) {
    // As the patient module stores and shows the name.
    const QString holder = QStringLiteral("欧`阳娜");
    OpenView(s);
    s.act([](CDriver &d) { d.clickLater(d.button(View(d), kOpening)); });
    s.waitFor(QStringLiteral("the dialog ") + kOpening + QStringLiteral(" for the current patient"), [holder](CDriver &d) {
        QWidget *dialog = d.findWindow(kOpening);
        // The dialog must have taken over the current patient by itself; no holder is chosen in
        // this step.
        return dialog && d.child<QLineEdit>(dialog, "edit2002")->text() == holder;
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kOpening);
        ChooseGoldType(d, dialog);
        // The spaces around the code are typed on purpose: the list is later searched for plain
        // M0001, so the dialog has to trim them.
        TypeInto(d, dialog, "edit1013", QStringLiteral(" ") + kCode + QStringLiteral(" "));
        TypeInto(d, dialog, "edit2998", QStringLiteral("200"));
        TypeInto(d, dialog, "edit1015", QStringLiteral("20"));
        TypeInto(d, dialog, "edit1017", kPassword);
        TypeInto(d, dialog, "edit1018", kPassword);
        // The amount is not typed here but has to follow from the 200 entered above, shown with
        // two decimals. It is read in the same action, so it must be updated while the field is
        // being typed into.
        if (d.child<QLineEdit>(dialog, "edit1014")->text() != QStringLiteral("200.00"))
            throw StepFailed(QStringLiteral("the amount shows ") + d.child<QLineEdit>(dialog, "edit1014")->text());
        d.clickLater(d.button(dialog, QStringLiteral("确 定")));
    });
    AnswerBox(s, QStringLiteral("开卡成功！"), QMessageBox::Ok);
    CloseDialog(s, kOpening);
    ExpectCardRow(s, kCode, holder, QStringLiteral("200.00"), QStringLiteral("20.00"));
    s.act([](CDriver &d) {
        // The recharge works on the card selected in the list, so its row is clicked before the
        // button.
        ClickCell(Cards(d), GridRow(Cards(d), kCodeColumn, kCode), kCodeColumn);
        d.clickLater(d.button(View(d), kRecharge));
    });
    s.waitFor(QStringLiteral("the dialog ") + kRecharge + QStringLiteral(" showing the card"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kRecharge);
        // Both the code and the balance are checked, to be sure that the dialog has loaded the
        // card just opened and not merely appeared.
        return dialog && d.child<QLineEdit>(dialog, "edit2042")->text() == kCode
               && d.child<QLineEdit>(dialog, "edit2044")->text() == QStringLiteral("200.00");
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRecharge);
        TypeInto(d, dialog, "edit3000", QStringLiteral("100"));
        TypeInto(d, dialog, "edit1017", kPassword);
        d.clickLater(d.child<QWidget>(dialog, "button2069"));
    });
    AnswerBox(s, QStringLiteral("操作成功！"), QMessageBox::Ok);
    // The dialog stays open for its voucher.
});

// Picks up the recharge dialog that openCard left open, and closes it at the end. The print dialog
// is cancelled, so the voucher is only offered and its data read, not printed.
const StepRegistrar printVoucher("print the voucher of M0001's recharge and cancel in the print dialog", [](Step &s) {
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kRecharge), "button3074")); });
    s.waitFor(QStringLiteral("the print dialog offering 会员卡打印-标准 with the recharge's voucher"), [](CDriver &d) {
        QWidget *shown = d.findWindow(kPrinting);
        // The print data is asked for only while the print dialog is shown; otherwise it stays
        // empty and the check below stops before it uses the null window.
        const QString data = shown ? PrintDataWith(QStringLiteral("<code>") + kCode + QStringLiteral("</code>")) : QString();
        d.note(data.left(400));
        // The voucher must carry the balance after the recharge, 200.00 + 100.00 = 300.00, and not
        // the amount paid in.
        return !data.isEmpty() && OffersPrintFormat(shown, QStringLiteral("会员卡打印-标准"))
               && data.contains(QStringLiteral("<opertype>充值</opertype>"))
               && data.contains(QStringLiteral("<curcurrency>300.00</curcurrency>"));
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kPrinting), QStringLiteral("取消"))); });
    s.waitFor(QStringLiteral("the print dialog gone"), [](CDriver &d) { return !d.findWindow(kPrinting); });
    CloseDialog(s, kRecharge);
    // The recharge was made without a bonus, so the balance rises to 300.00 and the bonus stays at
    // 20.00.
    ExpectCardRow(s, kCode, QStringLiteral("欧`阳娜"), QStringLiteral("300.00"), QStringLiteral("20.00"));
});

// A refund of more than the card holds is refused before the question,
// naming the balance; nothing is paid out and the card keeps its money.
const StepRegistrar refundAbove("refund 500 of M0001's 300.00 in 会员管理 and see it refused naming the balance", [](Step &s) {
    const QString refunding = QStringLiteral("退款");
    OpenView(s);
    // The refund too works on the row selected in the list.
    s.act([refunding](CDriver &d) {
        ClickCell(Cards(d), GridRow(Cards(d), kCodeColumn, kCode), kCodeColumn);
        d.clickLater(d.button(View(d), refunding));
    });
    s.waitFor(QStringLiteral("the dialog ") + refunding + QStringLiteral(" showing the card"), [refunding](CDriver &d) {
        QWidget *dialog = d.findWindow(refunding);
        // 300.00 is what the opening and the recharge leave on the card, so this step needs both
        // to have run.
        return dialog && d.child<QLineEdit>(dialog, "edit2042")->text() == kCode
               && d.child<QLineEdit>(dialog, "edit2044")->text() == QStringLiteral("300.00");
    });
    s.act([refunding](CDriver &d) {
        QWidget *dialog = d.window(refunding);
        // 500 is above the 300.00 on the card, while the password is the right one, so the balance
        // is the only reason left to refuse.
        TypeInto(d, dialog, "edit3000", QStringLiteral("500"));
        TypeInto(d, dialog, "edit1017", kPassword);
        d.clickLater(d.child<QWidget>(dialog, "button2069"));
    });
    AnswerBox(s, QStringLiteral("退款金额超过会员卡账户余额 300.00，不能退款！"), QMessageBox::Ok);
    s.waitFor(QStringLiteral("the dialog still showing 300.00"), [refunding](CDriver &d) {
        // The box must be gone and the dialog's balance unchanged, which shows that the refusal
        // did not touch the figure on display.
        return !d.messageBox() && d.child<QLineEdit>(d.window(refunding), "edit2044")->text() == QStringLiteral("300.00");
    });
    CloseDialog(s, refunding);
    // Reads the list again before the comparison, so that the unchanged 300.00 and 20.00 are not
    // just an old display.
    ListRecent(s);
    ExpectCardRow(s, kCode, QStringLiteral("欧`阳娜"), QStringLiteral("300.00"), QStringLiteral("20.00"));
});

// A card of `type` with `code` and `password` for `holder`, found by typing
// `typed` into the patient search of "已有患者".
void OpenForFound(Step &s, const QString &code, const QString &typed, const QString &holder, const QString &type,
                  const QString &password)
{
    // The path of a new card for someone other than the current patient: 已有患者 is chosen, the
    // patient searched and picked, and the rest filled in once the holder has arrived. No money is
    // entered, so the card must end up at 0.00.
    OpenView(s);
    s.act([](CDriver &d) { d.clickLater(d.button(View(d), kOpening)); });
    s.waitFor(QStringLiteral("the dialog ") + kOpening, [](CDriver &d) { return d.findWindow(kOpening) != nullptr; });
    s.act([typed](CDriver &d) {
        QWidget *dialog = d.window(kOpening);
        // The radio button is found by its caption. If it were missing or had no effect, the test
        // of the search field below would report it.
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>())
            if (radio->text() == QStringLiteral("已有患者"))
                d.click(radio);
        QWidget *search = d.child<QWidget>(dialog, "search3104");
        if (!search->isEnabled())
            throw StepFailed(QStringLiteral("the patient search is not enabled"));
        d.click(search);
        TypeIntoSearch(d, search, typed);
    });
    s.waitFor(QStringLiteral("the search list to offer ") + holder, [holder](CDriver &d) {
        QWidget *list = d.searchList();
        const QStringList entries = CDriver::listEntries(list);
        d.note(entries.join(QStringLiteral("; ")));
        // One search can offer several patients: wxm is typed for both 王晓梅 and 王小明. An entry's
        // parts are split at the bars and one of them must equal the holder's name exactly, so a
        // name that merely contains it is not picked.
        for (int row = 0; row < entries.size(); ++row)
            if (entries[row].split(QLatin1Char('|')).contains(holder)) {
                // The entry is picked inside the wait, which returns true right after, so the pick
                // is made once and on the list that was just read.
                PickSearchEntry(d, list, row);
                return true;
            }
        return false;
    });
    // The card's own fields are filled only after the pick has set the holder, so the card cannot
    // be confirmed for the patient shown before.
    s.waitFor(holder + QStringLiteral(" as the holder"), [holder](CDriver &d) {
        return d.child<QLineEdit>(d.window(kOpening), "edit2002")->text() == holder;
    });
    s.act([code, type, password](CDriver &d) {
        QWidget *dialog = d.window(kOpening);
        // The type is chosen explicitly by the caller's name, as the day's card and the branch's
        // card differ in it.
        d.choose(d.child<QWidget>(dialog, "combo2008"), type);
        TypeInto(d, dialog, "edit1013", code);
        TypeInto(d, dialog, "edit1017", password);
        TypeInto(d, dialog, "edit1018", password);
        d.clickLater(d.button(dialog, QStringLiteral("确 定")));
    });
    AnswerBox(s, QStringLiteral("开卡成功！"), QMessageBox::Ok);
    CloseDialog(s, kOpening);
    ExpectCardRow(s, code, holder, QStringLiteral("0.00"), QStringLiteral("0.00"));
}

const StepRegistrar openForFound("open M0003 with password 8888 for 王晓梅 found through 已有患者", [](Step &s) {
    OpenForFound(s, kFoundCode, QStringLiteral("wxm"), kFoundHolder, QStringLiteral("金卡"), QStringLiteral("8888"));
});

// At a branch of a chain: a card of the branch's own type, carried to the
// head office with the day's changes.
const StepRegistrar openAtBranch("open the branch card B0001 of 分店金卡 for 王小明 found through 已有患者", [](Step &s) {
    OpenForFound(s, QStringLiteral("B0001"), QStringLiteral("wxm"), QStringLiteral("王小明"), QStringLiteral("分店金卡"),
                 QStringLiteral("6666"));
});

const StepRegistrar clearPassword("clear M0003's password in 修改卡", [](Step &s) {
    OpenView(s);
    // Makes sure that M0003 is listed before its row is clicked, so a missing card fails here with
    // the card's name.
    ExpectCardRow(s, kFoundCode, kFoundHolder, QStringLiteral("0.00"), QStringLiteral("0.00"));
    s.act([](CDriver &d) {
        ClickCell(Cards(d), GridRow(Cards(d), kCodeColumn, kFoundCode), kCodeColumn);
        d.clickLater(d.button(View(d), kChanging));
    });
    s.waitFor(QStringLiteral("the dialog ") + kChanging, [](CDriver &d) { return d.findWindow(kChanging) != nullptr; });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kChanging), QStringLiteral("密码清空"))); });
    AnswerBox(s, QStringLiteral("确定要将会员卡（M0003）的密码清空吗？"), QMessageBox::Yes);
    AnswerBox(s, QStringLiteral("密码清空成功！"), QMessageBox::Ok);
    // With the password cleared there is no old one to ask for, so the dialog is expected to
    // disable the field; this shows that the open dialog has followed the change.
    s.waitFor(QStringLiteral("the old password field disabled"), [](CDriver &d) {
        return !d.child<QLineEdit>(d.window(kChanging), "edit1017")->isEnabled();
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-card-password-cleared"), d.window(kChanging)); });
    CloseDialog(s, kChanging);
});

// 王小明's card from before, opened with 50.00, read by its number in the
// cancelling dialog as a card reader would type it.
const StepRegistrar cancelCard("cancel M0002 of 王小明 in 会员管理", [](Step &s) {
    const QString holder = QStringLiteral("王小明");
    // The card is written straight into the database as two rows, the card with its balance and
    // the operation that opened it. The list and the dialogs are used only from the cancelling on.
    s.act([holder](CDriver &d) {
        const QString patient = d.sqlValue(QStringLiteral("SELECT id FROM patient WHERE name = %1").arg(SqlQuote(holder)), "id");
        // Stops here when the patient is missing, or the card would be stored without an owner.
        if (patient.isEmpty())
            throw StepFailed(holder + QStringLiteral(" is not registered"));
        const QString gold = d.sqlValue(QStringLiteral("SELECT id FROM membercat WHERE catname = '金卡'"), "id");
        const QString now = SqlQuote(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The arguments are numbered, not taken in order of appearance: %4, the current time,
        // fills both startdate and lastdate, and %5 the code. Passing all strings in one arg call
        // keeps a % inside one value from being replaced by the next.
        d.sql(QStringLiteral("INSERT INTO tessimorbase(id,patientid,name,membercat,startdate,cardid,code,curcurrency,state,"
                             "lastdate) VALUES('walk-card-2',%1,%2,%3,%4,'',%5,50,1,%4)")
                  .arg(SqlQuote(patient), SqlQuote(holder), SqlQuote(gold), now, SqlQuote(kCancelled)));
        // The operation points to the card through cardid and records the same 50 as the balance,
        // so the balance can be worked out again from the operations, as the repair does.
        d.sql(QStringLiteral("INSERT INTO tessimoroper(id,cardid,code,operdate,patientid,opertype,operfee,cash) "
                             "VALUES('walk-card-2-open','walk-card-2',%1,%2,%3,1,50,50)")
                  .arg(SqlQuote(kCancelled), now, SqlQuote(patient)));
    });
    OpenView(s);
    // No row is selected first; the card is named by the number typed into the dialog.
    s.act([](CDriver &d) { d.clickLater(d.button(View(d), kCancelling)); });
    s.waitFor(QStringLiteral("the dialog ") + kCancelling, [](CDriver &d) { return d.findWindow(kCancelling) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kCancelling);
        TypeInto(d, dialog, "edit2042", kCancelled);
        d.clickLater(d.child<QWidget>(dialog, "button1004"));
    });
    // The typed number alone proves nothing, as it stands in the field already. Holder and 50.00
    // must arrive too, which shows that the card was found before it is cancelled.
    s.waitFor(QStringLiteral("the dialog showing ") + kCancelled + QStringLiteral(" of ") + holder, [holder](CDriver &d) {
        QWidget *dialog = d.window(kCancelling);
        return d.child<QLineEdit>(dialog, "edit2042")->text() == kCancelled
               && d.child<QLineEdit>(dialog, "edit2002")->text() == holder
               && d.child<QLineEdit>(dialog, "edit2044")->text() == QStringLiteral("50.00");
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kCancelling), "button2069")); });
    AnswerBox(s, QStringLiteral("您确实要【注销】会员卡：M0002 吗？"), QMessageBox::Yes);
    AnswerBox(s, QStringLiteral("操作成功！"), QMessageBox::Ok);
    CloseDialog(s, kCancelling);
    // Reads the list again, so that the cancelled card is shown with its new state.
    ListRecent(s);
    // Cancelling takes the 50.00 off the card, and the row stays in the list marked 已注销 instead of
    // disappearing.
    ExpectCardRow(s, kCancelled, holder, QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("已注销"));
});

// The data manager's repair run recomputed every card from its operations.
const StepRegistrar cancelledAfterRepair("see M0002 stay at 0.00 after the repair", [](Step &s) {
    OpenView(s);
    ListRecent(s);
    // The opening of 50 is still among the operations, so a repair that left out the cancelling
    // would bring the balance back to 50.00. Needs cancelCard to have run before the repair.
    ExpectCardRow(s, kCancelled, QStringLiteral("王小明"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                  QStringLiteral("已注销"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-cards-after-repair"), View(d)); });
});

// At a branch served by a transfer station: a card of a head-office type
// holds 100.00 here, the head office knows 500.00; the recharge dialog
// fetches the card first and recharges what the head office knows.
const StepRegistrar headOfficeCard("recharge 王小明's head-office card H0001 by 100 in 会员管理 after its refresh", [](Step &s) {
    const QString code = QStringLiteral("H0001");
    OpenView(s);
    // Fixes the starting point: the list must still show the local 100.00, or the later 500.00
    // would not prove a refresh.
    ExpectCardRow(s, code, QStringLiteral("王小明"), QStringLiteral("100.00"), QStringLiteral("0.00"));
    s.act([code](CDriver &d) {
        ClickCell(Cards(d), GridRow(Cards(d), kCodeColumn, code), kCodeColumn);
        d.clickLater(d.button(View(d), kRecharge));
    });
    // Given 60 here, since the card is first fetched from the head office over the network.
    s.within(60).waitFor(QStringLiteral("the dialog ") + kRecharge + QStringLiteral(" showing the head office's 500.00, ready"),
                         [code](CDriver &d) {
                             // A box at this point is taken as a failed fetch, so the step ends
                             // with its text instead of waiting out the time.
                             if (QMessageBox *box = d.messageBox())
                                 throw StepFailed(QStringLiteral("the dialog said: ") + CDriver::boxText(box));
                             QWidget *dialog = d.findWindow(kRecharge);
                             if (!dialog)
                                 return false;
                             const QString balance = d.child<QLineEdit>(dialog, "edit2044")->text();
                             d.note(balance);
                             // The code alone would already fit the local card. The fetched
                             // balance, the success message and the enabled button together show
                             // that the refresh is complete and that the recharge can be
                             // confirmed.
                             return d.child<QLineEdit>(dialog, "edit2042")->text() == code
                                    && balance == QStringLiteral("500.00") && d.shows(dialog, QStringLiteral("会员卡联网更新成功！"))
                                    && d.child<QWidget>(dialog, "button2069")->isEnabled();
                         });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRecharge);
        TypeInto(d, dialog, "edit3000", QStringLiteral("100"));
        d.clickLater(d.child<QWidget>(dialog, "button2069"));
    });
    AnswerBox(s, QStringLiteral("操作成功！"), QMessageBox::Ok);
    CloseDialog(s, kRecharge);
    // 500.00 + 100.00 = 600.00; a recharge on top of the local balance would give 200.00 instead.
    ExpectCardRow(s, code, QStringLiteral("王小明"), QStringLiteral("600.00"), QStringLiteral("0.00"));
});

} // namespace
