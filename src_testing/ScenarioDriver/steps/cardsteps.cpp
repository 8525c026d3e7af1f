// The member-card window "会员管理": a card of the current patient opened
// with its first money from "开卡", then recharged with "充值"; the list
// follows each change. The card type comes by SQL before anything reads the
// card types (no window edits them yet).
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>

namespace {

// Opens a member card, recharges it and compares the list row after both changes. Two registered
// steps do this: cardType inserts the card type and has to come first, then openCard plays the
// whole path from the menu button through both dialogs. The helpers look the view and its grid up
// anew at each use, so no widget pointer is carried from one move to the next.
const QString kView = QStringLiteral("会员管理");
const QString kOpening = QStringLiteral("开卡");
const QString kRecharge = QStringLiteral("充值");
const QString kCode = QStringLiteral("M0001");

// Card list columns the steps read.
enum { kCodeColumn = 0, kHolder = 2, kBalance = 6, kBonus = 7, kState = 11 };

// Throws instead of returning null, so callers can use the result directly; inside a waitFor
// condition a closed view thus raises StepFailed instead of being waited for.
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
void ExpectCardRow(Step &s, const QString &holder, const QString &balance, const QString &bonus)
{
    s.waitFor(QStringLiteral("the card %1 of %2 listed with %3 and %4").arg(kCode, holder, balance, bonus),
              [holder, balance, bonus](CDriver &d) {
                  // Row 0 holds the headings, so only a row above 0 is a card. Without one cells
                  // stays empty, value() gives empty strings, the comparison fails and the grid is
                  // read again on the next tick.
                  const int row = GridRow(Cards(d), kCodeColumn, kCode);
                  const QStringList cells = row > 0 ? CDriver::rowTexts(Cards(d), row) : QStringList();
                  d.note(cells.join(u' '));
                  return cells.value(kHolder) == holder && cells.value(kBalance) == balance
                         && cells.value(kBonus) == bonus && cells.value(kState) == QStringLiteral("正常");
              });
}

void CloseDialog(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("退 出"))); });
    s.waitFor(QStringLiteral("the dialog ") + title + QStringLiteral(" to close"),
              [title](CDriver &d) { return !d.findWindow(title); });
}

const StepRegistrar cardType("put the member card type 金卡 into the database", [](Step &s) {
    s.act([](CDriver &d) {
        d.sql(QStringLiteral("INSERT INTO membercat(id,catname,pointRatio,feeratio,type,bActive,bEdit) "
                             "VALUES('walk-gold','金卡',1,90,10,1,1)"));
    });
});

const StepRegistrar openCard("open a member card for 欧'阳娜 in 会员管理 and recharge it", [](Step &s) {
    // As the patient module stores and shows the name.
    const QString holder = QStringLiteral("欧`阳娜");
    OpenFromMenu(s, QStringLiteral("常用功能"), kView);
    s.waitFor(QStringLiteral("the view ") + kView, [](CDriver &d) { return d.findView(kView) != nullptr; });
    s.act([](CDriver &d) { d.clickLater(d.button(View(d), kOpening)); });
    // The dialog counts as ready only when it shows the holder, so nothing is typed before the
    // patient is filled in.
    s.waitFor(QStringLiteral("the dialog ") + kOpening + QStringLiteral(" for the current patient"), [holder](CDriver &d) {
        QWidget *dialog = d.findWindow(kOpening);
        return dialog && d.child<QLineEdit>(dialog, "edit2002")->text() == holder;
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kOpening);
        // The code is typed with a blank on either side, yet the recharge dialog must later show
        // exactly M0001, without them.
        TypeInto(d, dialog, "edit1013", QStringLiteral(" ") + kCode + QStringLiteral(" "));
        TypeInto(d, dialog, "edit2998", QStringLiteral("200"));
        TypeInto(d, dialog, "edit1015", QStringLiteral("20"));
        // With 200 and 20 typed, this field must show 200.00: the second sum is not added to it.
        if (d.child<QLineEdit>(dialog, "edit1014")->text() != QStringLiteral("200.00"))
            throw StepFailed(QStringLiteral("the amount shows ") + d.child<QLineEdit>(dialog, "edit1014")->text());
        d.clickLater(d.button(dialog, QStringLiteral("确 定")));
    });
    AnswerBox(s, QStringLiteral("开卡成功！"), QMessageBox::Ok);
    CloseDialog(s, kOpening);
    ExpectCardRow(s, holder, QStringLiteral("200.00"), QStringLiteral("20.00"));
    s.act([](CDriver &d) {
        // Clicks the card's row before the button; the wait below then checks that the dialog came
        // up for M0001 with 200.00.
        ClickCell(Cards(d), GridRow(Cards(d), kCodeColumn, kCode), kCodeColumn);
        d.clickLater(d.button(View(d), kRecharge));
    });
    s.waitFor(QStringLiteral("the dialog ") + kRecharge + QStringLiteral(" showing the card"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kRecharge);
        return dialog && d.child<QLineEdit>(dialog, "edit2042")->text() == kCode
               && d.child<QLineEdit>(dialog, "edit2044")->text() == QStringLiteral("200.00");
    });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kRecharge);
        TypeInto(d, dialog, "edit3000", QStringLiteral("100"));
        d.clickLater(d.child<QWidget>(dialog, "button2069"));
    });
    AnswerBox(s, QStringLiteral("操作成功！"), QMessageBox::Ok);
    CloseDialog(s, kRecharge);
    // 200.00 and the recharge of 100 make 300.00, while the bonus stays at 20.00.
    ExpectCardRow(s, holder, QStringLiteral("300.00"), QStringLiteral("20.00"));
});

} // namespace
