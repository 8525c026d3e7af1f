// The charge pages of the combined search window and the charge tracking
// view, each opened from its menu button: 欧'阳娜's receipt found by its
// number on "收费票据号查询"; a later cash-out of 李医生 (put in by SQL)
// deleted on "收款员出款查询", his own cash-out of the day kept; the day's
// 洗牙 receipts listed in "收费追踪" and one row's patient made current.
#include "chargemoves.h"
#include "stepparts.h"

#include "sqlquote.h"

#include <QTreeWidget>

namespace {

// Serves twice: as the title of the window and as the caption of the button in it that starts the
// search.
const QString kChargeSearchWindow = QStringLiteral("搜索");
const QString kChargeTracking = QStringLiteral("收费追踪");
// The id of the row that chargeOutDeleted inserts. Its last wait looks for this id, so it can tell
// this cash-out from the day's own.
const QString kLaterCashOut = QStringLiteral("day-later-cash-out");

// Looks the grid up afresh on each call, so no step keeps a widget pointer from one wait to the
// next.
QWidget *ChargeSearchGrid(CDriver &d)
{
    return d.child<QWidget>(d.window(kChargeSearchWindow), "searchGrid");
}

// The menu entry and the window have different names: "综合查询" opens "搜索". The caption is captured
// by value, so the action does not depend on this function's parameter still being alive when it
// runs.
void OpenChargeSearchPage(Step &s, const QString &caption)
{
    OpenFromMenu(s, QStringLiteral("常用功能"), QStringLiteral("综合查询"));
    s.waitFor(QStringLiteral("the window ") + kChargeSearchWindow,
              [](CDriver &d) { return d.findWindow(kChargeSearchWindow); });
    s.act([caption](CDriver &d) {
        auto *tree = d.child<QTreeWidget>(d.window(kChargeSearchWindow), "pageTree");
        // Without Qt::MatchRecursive only top-level items are searched, so a page nested under
        // another item would end in "no page".
        const QList<QTreeWidgetItem *> items = tree->findItems(caption, Qt::MatchExactly);
        if (items.isEmpty())
            throw StepFailed(QStringLiteral("no page ") + caption);
        // The item is scrolled into view first because its rectangle is only of use for a click
        // while it is visible. That rectangle is in viewport coordinates, hence the click on the
        // viewport and not on the tree.
        tree->scrollToItem(items.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(items.first()).center());
    });
}

// Waits until the window can no longer be found, so the next step that opens "搜索" cannot mistake
// the old one for its own.
void CloseChargeSearch(Step &s)
{
    s.act([](CDriver &d) { d.click(d.button(d.window(kChargeSearchWindow), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the window hidden"), [](CDriver &d) { return !d.findWindow(kChargeSearchWindow); });
}

const StepRegistrar chargeByBillNo("find 欧'阳娜's receipt in 收费票据号查询", [](Step &s) {
    const QString name = Shown(kPatients[1].name);
    OpenChargeSearchPage(s, QStringLiteral("收费票据号查询"));
    s.act([name](CDriver &d) {
        // The name contains an apostrophe, so it must pass through SqlQuote or it would end the
        // SQL string early. Any one of her receipts not voided will do; LIMIT 1 keeps the answer
        // to a single number.
        const QString fid = d.sqlValue(QStringLiteral("SELECT r.fid FROM receipt r JOIN patient p ON p.id = r.Client "
                                                      "WHERE p.name = %1 AND r.iscancel = 0 LIMIT 1")
                                           .arg(SqlQuote(name)),
                                       "fid");
        // Kept in the driver because the wait below is a separate lambda and needs the same number
        // for its comparison.
        d.remember(QStringLiteral("her receipt number"), fid);
        d.type(d.child<QWidget>(d.window(kChargeSearchWindow), "3041"), fid);
        d.click(d.button(d.window(kChargeSearchWindow), kChargeSearchWindow));
    });
    s.waitFor(name + QStringLiteral(" with her receipt number and the totals 合计"), [name](CDriver &d) {
        QWidget *grid = ChargeSearchGrid(d);
        const int rows = CDriver::rowCount(grid);
        const QStringList first = CDriver::rowTexts(grid, 1);
        d.note(QStringLiteral("%1 row(s): %2").arg(rows).arg(first.join(u' ')));
        // The smallest passing grid has three rows: row 0 the header, row 1 her receipt, row 2
        // "合计". value() gives an empty string for a missing cell, so a half-filled row fails the
        // comparison and the wait goes on.
        return rows >= 3 && first.value(1) == d.recall(QStringLiteral("her receipt number")) && first.contains(name)
               && first.value(6) == QStringLiteral("已付费,正常")
               && CDriver::rowTexts(grid, rows - 1).value(1) == QStringLiteral("合计");
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("charge-search-bill-no"), d.window(kChargeSearchWindow)); });
    CloseChargeSearch(s);
});

const StepRegistrar chargeOutDeleted("delete 李医生's last cash-out in 收款员出款查询", [](Step &s) {
    s.act([](CDriver &d) {
        const QString cashier = d.sqlValue(QStringLiteral("SELECT id FROM worker WHERE name = %1").arg(SqlQuote(ChargeMoves::kCashier)), "id");
        // The last second of today puts this cash-out after the day's own, so it is the one
        // "删除最后一次出款记录" has to pick. An earlier time could get the day's own deleted instead.
        const QString later = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        // %2 stands twice, so the cashier's id fills both client and oper. The amount 12.5 is what
        // the grid must later show as "12.50".
        d.sql(QStringLiteral("INSERT INTO charge_out (id, client, predate, date, fee_total, fee_out, oper) VALUES "
                             "(%1, %2, '', %3, 12.5, 12.5, %2)")
                  .arg(SqlQuote(kLaterCashOut), SqlQuote(cashier), SqlQuote(later)));
    });
    OpenChargeSearchPage(s, QStringLiteral("收款员出款查询"));
    s.act([](CDriver &d) {
        d.choose(d.child<QWidget>(d.window(kChargeSearchWindow), "3060"), ChargeMoves::kCashier);
        d.click(d.button(d.window(kChargeSearchWindow), kChargeSearchWindow));
    });
    s.waitFor(QStringLiteral("the later cash-out as the last row above 合计"), [](CDriver &d) {
        QWidget *grid = ChargeSearchGrid(d);
        const int rows = CDriver::rowCount(grid);
        // The last row is "合计", so the newest cash-out sits one above it: with three rows that is
        // row 1.
        const QStringList last = CDriver::rowTexts(grid, rows - 2);
        d.note(QStringLiteral("%1 row(s): %2").arg(rows).arg(last.join(u' ')));
        return rows >= 3 && last.value(3).endsWith(QStringLiteral("23:59:59")) && last.value(5) == QStringLiteral("12.50");
    });
    s.act([](CDriver &d) {
        // clickLater and not click, because the button brings up a question that the following
        // AnswerBox calls have to answer.
        d.clickLater(d.button(d.window(kChargeSearchWindow), QStringLiteral("删除最后一次出款记录，重新出款")));
    });
    AnswerBox(s, QStringLiteral("确定删除最后一次出款记录吗？"), QMessageBox::Yes);
    AnswerBox(s, QStringLiteral("删除出款记录成功，您可以重新出款了"), QMessageBox::Ok);
    // Checks the table and not the grid. Exactly one cash-out of the cashier must remain, so this
    // step relies on an earlier one having made the day's own, and on there being no others.
    s.waitFor(QStringLiteral("the later cash-out gone, the day's own kept"), [](CDriver &d) {
        const QString left = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM charge_out o JOIN worker w ON w.id = o.client "
                                                       "WHERE w.name = %1").arg(SqlQuote(ChargeMoves::kCashier)),
                                        "n");
        const QString later = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM charge_out WHERE id = %1").arg(SqlQuote(kLaterCashOut)), "n");
        d.note(QStringLiteral("kept %1, later %2").arg(left, later));
        return later == QStringLiteral("0") && left == QStringLiteral("1");
    });
    CloseChargeSearch(s);
});

const StepRegistrar chargeTracking("find the day's 洗牙 receipts in 收费追踪", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("追踪/回访"), kChargeTracking);
    s.waitFor(QStringLiteral("the view ") + kChargeTracking, [](CDriver &d) { return d.findView(kChargeTracking); });
    s.act([](CDriver &d) {
        auto *tree = d.child<QTreeWidget>(d.findView(kChargeTracking), "2122");
        // Recursive, unlike the page search above, because the item may lie at any depth of the
        // tree. Setting the check state directly also works when its parent is collapsed.
        const QList<QTreeWidgetItem *> items = tree->findItems(ChargeMoves::kScaling, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty())
            throw StepFailed(QStringLiteral("no item ") + ChargeMoves::kScaling);
        items.first()->setCheckState(0, Qt::Checked);
        d.click(d.button(d.findView(kChargeTracking), QStringLiteral("查  询")));
    });
    s.waitFor(QStringLiteral("a row for every receipt of the day holding 洗牙"), [](CDriver &d) {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // DISTINCT counts a receipt with two 洗牙 lines once, as the grid has one row per receipt.
        // The upper bound is a text comparison: "}" sorts after the space and the digits, so
        // "2024-05-01 23:59:59" lies below "2024-05-01}", while "2024-05-02" lies above it.
        const QString expected = d.sqlValue(
            QStringLiteral("SELECT COUNT(DISTINCT r.id) AS n FROM receipt r JOIN detail l ON l.receipt = r.id "
                           "WHERE l.name = %1 AND r.iscancel = 0 AND r.oper_time >= %2 AND r.oper_time <= %3")
                .arg(SqlQuote(ChargeMoves::kScaling), SqlQuote(today), SqlQuote(today + QLatin1Char('}'))),
            "n");
        QWidget *grid = d.child<QWidget>(d.findView(kChargeTracking), "2121");
        const int rows = CDriver::rowCount(grid) - 1;
        bool allHold = true;
        // Column 9 holds the receipt's items joined by ";". It is split so that only a whole item
        // counts: "洗牙套餐;补牙" would not pass for 洗牙. allHold stays true on an empty grid, which is
        // why rows > 0 is asked for as well.
        for (int row = 1; row <= rows; ++row)
            allHold = allHold && CDriver::rowTexts(grid, row).value(9).split(u';').contains(ChargeMoves::kScaling);
        d.note(QStringLiteral("%1 row(s), %2 receipt(s)").arg(rows).arg(expected));
        return rows > 0 && QString::number(rows) == expected && allHold;
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("charge-tracking-scaling"));
        QWidget *grid = d.child<QWidget>(d.findView(kChargeTracking), "2121");
        // The name is read before the click, so the wait compares against the row as it was when
        // chosen.
        d.remember(QStringLiteral("tracked patient"), CDriver::rowTexts(grid, 1).value(1));
        ClickCell(grid, 1, 1);
    });
    s.waitFor(QStringLiteral("the row's patient as the current patient"), [](CDriver &d) {
        const QString name = d.recall(QStringLiteral("tracked patient"));
        QWidget *own = d.child<QWidget>(d.findView(kChargeTracking), "2121");
        // Looks for the name in the focused row of the main window's other grids. The tracking
        // grid is skipped because its own clicked row holds the name and would pass at once. An
        // empty name never passes, since contains() would match it with any blank cell.
        for (QWidget *grid : d.grids(d.mainWindow())) {
            if (grid != own && CDriver::rowTexts(grid, CDriver::focusRow(grid)).contains(name))
                return !name.isEmpty();
        }
        return false;
    });
    CloseView(s, kChargeTracking);
});

} // namespace
