// The member-card windows beside the card list: the balance statistics
// "会员卡余额" of the finance group, checked against sums of the card table;
// "高级查找" of "会员管理" narrowing the list to one card number; and the
// card's plan shown through "查看卡折扣".
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QString kCardListView = QStringLiteral("会员管理");
// This is the window's title; the menu entry that opens it is the shorter 会员卡余额, so the two texts
// are not interchangeable.
const QString kBalanceWindow = QStringLiteral("会员卡余额统计");
const QString kSearchDialog = QStringLiteral("查找会员卡");
const QString kDiscountDialog = QStringLiteral("详细信息");
const QString kSearchedCode = QStringLiteral("M0001");
const QString kGoldType = QStringLiteral("金卡");

// Throws instead of returning null when the view is absent, so callers use the result unchecked.
// The lookup starts from the view because the balance window has a child named grid3100 as well.
QWidget *CardListGrid(CDriver &d)
{
    QWidget *view = d.findView(kCardListView);
    if (!view)
        throw StepFailed(QStringLiteral("the view ") + kCardListView + QStringLiteral(" is not open"));
    return d.child<QWidget>(view, "grid3100");
}

// Both card-list steps start here. The wait matters because CardListGrid throws as long as the
// view cannot be found.
void OpenCardList(Step &s)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), kCardListView);
    s.waitFor(QStringLiteral("the view ") + kCardListView, [](CDriver &d) { return d.findView(kCardListView) != nullptr; });
}

// "count|money|bonus|consumed" of the active cards of the type, valid ones or expired ones.
QString GoldSums(CDriver &d, bool valid)
{
    // Today comes from the database's clock, not from the machine running the driver.
    const QString today = d.sqlValue(QStringLiteral("select date_format(now(),'%Y-%m-%d') as d"), "d");
    // End dates are compared as text, and } sorts after a space and the digits in ASCII. With
    // today 2024-05-10, a card ending "2024-05-10" or "2024-05-10 18:00" lies below "2024-05-10}"
    // and counts as expired; "2024-05-11" is valid. An empty end date means valid. The parentheses
    // keep the OR from escaping the type and state conditions joined before it by AND.
    const QString bound = valid ? QStringLiteral("(enddate='' or enddate > '%1}')") : QStringLiteral("enddate<>'' and enddate < '%1}'");
    // COALESCE turns the NULL that SUM yields over no rows into 0, so a type without matching
    // cards still gives comparable figures.
    const QString query = QStringLiteral("select count(t.id) as n, coalesce(sum(t.curcurrency),0) as m, coalesce(sum(t.bonus),0) as b, "
                                         "coalesce(sum(t.consumeall),0) as c from tessimorbase t join membercat m on m.id=t.membercat "
                                         "where m.catname='金卡' and t.state=1 and ")
                          + bound.arg(today);
    // The query runs once per column, four times in all. The count stays as delivered and the sums
    // get two decimals, because the result is compared as text: two cards with 150.5, 20 and 0
    // give "2|150.50|20.00|0.00".
    QStringList sums{d.sqlValue(query, "n")};
    for (const char *column : {"m", "b", "c"})
        sums << QString::number(d.sqlValue(query, column).toDouble(), 'f', 2);
    return sums.join(u'|');
}

const StepRegistrar balanceStep("see 金卡 and its total in 会员卡余额", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), QStringLiteral("会员卡余额"));
    s.waitFor(QStringLiteral("the window ") + kBalanceWindow + QStringLiteral(" with 金卡 and 合计 as the card table sums"),
              [](CDriver &d) {
                  QWidget *window = d.findWindow(kBalanceWindow);
                  if (!window)
                      return false;
                  QWidget *grid = d.child<QWidget>(window, "grid3100");
                  const int gold = GridRow(grid, 0, kGoldType);
                  const int total = GridRow(grid, 0, QStringLiteral("合计"));
                  // Until both rows exist the condition stays false, and the rows found so far go
                  // into the note to show what the grid held instead.
                  if (gold < 0 || total < 0) {
                      QStringList types;
                      for (int row = 1; row < CDriver::rowCount(grid); ++row)
                          types << CDriver::rowTexts(grid, row).join(u' ');
                      d.note(QStringLiteral("rows: ") + types.join(QStringLiteral(" / ")));
                      return false;
                  }
                  const QStringList cells = CDriver::rowTexts(grid, gold);
                  // Cell 0 is the type name, cells 1 to 4 hold the valid cards' figures and cells
                  // 5 to 8 the expired ones', each group in the order GoldSums joins them.
                  auto shown = [&cells](int first) {
                      QStringList texts = cells.mid(first, 4);
                      // A blank count marks a group without cards. It is replaced by the zeros
                      // GoldSums returns for such a group, which would otherwise differ from
                      // blanks.
                      if (texts.value(0).isEmpty())
                          texts = {QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")};
                      return texts.join(u'|');
                  };
                  d.note(cells.join(u' ') + QStringLiteral(" / ") + GoldSums(d, true) + u' ' + GoldSums(d, false));
                  return shown(1) == GoldSums(d, true) && shown(5) == GoldSums(d, false);
              });
    s.act([](CDriver &d) {
        QWidget *window = d.window(kBalanceWindow);
        d.screenshot(QStringLiteral("card-balance"), window);
        window->close();
    });
    s.waitFor(QStringLiteral("the window ") + kBalanceWindow + QStringLiteral(" closed"),
              [](CDriver &d) { return !d.findWindow(kBalanceWindow); });
});

const StepRegistrar searchStep("find M0001 through 高级查找 of 会员管理", [](Step &s) {
    OpenCardList(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kCardListView), QStringLiteral("高级查找"))); });
    s.waitFor(QStringLiteral("the dialog ") + kSearchDialog, [](CDriver &d) { return d.findWindow(kSearchDialog) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kSearchDialog);
        d.type(d.child<QLineEdit>(dialog, "edit1013"), kSearchedCode);
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("M0001 alone in the list"), [](CDriver &d) {
        // The list is read only after the dialog has gone, so rows from before the search are not
        // judged while it is still open.
        if (d.findWindow(kSearchDialog))
            return false;
        QWidget *grid = CardListGrid(d);
        QStringList codes;
        for (int row = 1; row < CDriver::rowCount(grid); ++row)
            codes << CDriver::rowTexts(grid, row).value(0);
        d.note(codes.join(u' '));
        // The whole list must equal the one code, so an empty list, a second card or a repeated
        // M0001 fails. The banner text is required too, because a table holding just this card
        // would look the same without a search.
        return codes == QStringList{kSearchedCode} && d.shows(d.findView(kCardListView), QStringLiteral("根据【高级查询】所得结果："));
    });
});

const StepRegistrar discountStep("see 金卡's discounts through 查看卡折扣", [](Step &s) {
    OpenCardList(s);
    s.act([](CDriver &d) {
        QWidget *grid = CardListGrid(d);
        const int row = GridRow(grid, 0, kSearchedCode);
        // Rejects a negative result for no match as well as row 0, which the row loops here also
        // leave out.
        if (row < 1)
            throw StepFailed(QStringLiteral("M0001 is not listed"));
        // The card's row is clicked before the button is pressed, and the wait below then checks
        // that the dialog shows this same card.
        ClickCell(grid, row, 0);
        d.clickLater(d.button(d.findView(kCardListView), QStringLiteral("查看卡折扣")));
    });
    s.waitFor(QStringLiteral("the dialog ") + kDiscountDialog + QStringLiteral(" showing M0001 and 金卡"), [](CDriver &d) {
        QWidget *dialog = d.findWindow(kDiscountDialog);
        if (!dialog)
            return false;
        const QString code = d.child<QLabel>(dialog, "static2140")->text();
        const QString plan = d.child<QLabel>(dialog, "static2132")->text();
        d.note(code + u' ' + plan);
        // The dialog's title names neither card nor plan, so both labels are compared to tie it to
        // M0001.
        return code == kSearchedCode && plan == kGoldType;
    });
    s.act([](CDriver &d) { d.window(kDiscountDialog)->close(); });
    s.waitFor(QStringLiteral("the dialog ") + kDiscountDialog + QStringLiteral(" closed"),
              [](CDriver &d) { return !d.findWindow(kDiscountDialog); });
});

} // namespace
