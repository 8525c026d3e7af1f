// The open stock query view "库存查询" filtered and switched as a user does:
// "模糊查询" on a name lists only its items, the statistic tab "库存统计"
// keeps that filter and ends with "本期合计" and "总合计", and clearing the
// search on the stock list brings every item back.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>

namespace {

// Registers a single step that runs act and waitFor parts in turn on a view that must already be
// open. The typed filter carries over from the stock list to the statistic tab, so the order of
// the parts matters. The row count remembered before filtering is what the last check compares
// with, and the step ends back on the tab 库存信息 with an empty search.
const QString kQueryFilterView = QStringLiteral("库存查询");
const QString kQueryFilterItem = QStringLiteral("纱布");
// Counted from 0, as the values of rowTexts are.
constexpr int kQueryFilterNameColumn = 2;

QLineEdit *QueryFilterSearchEdit(CDriver &d)
{
    // The class is matched by its name through the meta object, and hidden edits are passed over,
    // so the first visible one wins.
    for (auto *edit : d.findView(kQueryFilterView)->findChildren<QLineEdit *>())
        if (edit->inherits("CPindlow") && edit->isVisible())
            return edit;
    throw StepFailed(QStringLiteral("the view has no search edit"));
}

void ShowTab(CDriver &d, const QString &text)
{
    auto *tabs = d.findView(kQueryFilterView)->findChild<QTabBar *>();
    // A view without a tab bar skips the loop and fails with the same message as an unknown tab.
    for (int i = 0; tabs && i < tabs->count(); ++i) {
        if (tabs->tabText(i) == text) {
            tabs->setCurrentIndex(i);
            return;
        }
    }
    throw StepFailed(QStringLiteral("no tab ") + text);
}

QString Status(CDriver &d)
{
    return d.child<QWidget>(d.findView(kQueryFilterView), "1195")->property("text").toString();
}

const StepRegistrar filters("filter 库存查询 by 模糊查询 and switch to 库存统计", [](Step &s) {
    s.act([](CDriver &d) {
        // Must be taken before the typing, because the final check needs the unfiltered count.
        d.remember(QStringLiteral("stock rows"), QString::number(CDriver::rowCount(d.child<QWidget>(d.findView(kQueryFilterView), "3000"))));
        d.type(QueryFilterSearchEdit(d), kQueryFilterItem);
        d.click(d.button(d.findView(kQueryFilterView), QStringLiteral("模糊查询")));
    });
    s.waitFor(QStringLiteral("only ") + kQueryFilterItem + QStringLiteral(" listed as the quick search's result"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.findView(kQueryFilterView), "3000");
        const int rows = CDriver::rowCount(grid);
        QStringList names;
        // Row 0 is the header and the last row is not an item, so with 6 rows the names come from
        // rows 1 to 4.
        for (int row = 1; row < rows - 1; ++row)
            names << CDriver::rowTexts(grid, row).value(kQueryFilterNameColumn);
        d.note(QStringLiteral("%1; %2").arg(Status(d), names.join(QLatin1Char(','))));
        // The filter matches part of a name, so longer names containing 纱布 pass too. Without the
        // isEmpty test an empty list would pass as 0 == 0.
        return Status(d) == QStringLiteral("当前快捷搜索结果的库存情况") && !names.isEmpty()
               && names.filter(kQueryFilterItem).size() == names.size();
    });
    s.act([](CDriver &d) { ShowTab(d, QStringLiteral("库存统计")); });
    s.waitFor(QStringLiteral("the statistic of the search result ending with 本期合计 and 总合计"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.findView(kQueryFilterView), "3000");
        const int rows = CDriver::rowCount(grid);
        // The two totals are the last rows: with 6 rows, 本期合计 is read from row 4 and 总合计 from row
        // 5. The guards keep the header from being read as a total.
        const QString period = rows > 2 ? CDriver::rowTexts(grid, rows - 2).value(0) : QString();
        const QString grand = rows > 1 ? CDriver::rowTexts(grid, rows - 1).value(0) : QString();
        d.note(QStringLiteral("%1; last rows %2, %3").arg(Status(d), period, grand));
        return Status(d).endsWith(QStringLiteral("快捷搜索结果的库存统计")) && period == QStringLiteral("本期合计")
               && grand == QStringLiteral("总合计");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-9c-stock-statistic"));
        // The stock list has to be shown again first, since the next wait reads its rows and its
        // status.
        ShowTab(d, QStringLiteral("库存信息"));
        d.type(QueryFilterSearchEdit(d), QString());
    });
    s.waitFor(QStringLiteral("every item back after the search is cleared"), [](CDriver &d) {
        const int rows = CDriver::rowCount(d.child<QWidget>(d.findView(kQueryFilterView), "3000"));
        d.note(QStringLiteral("%1 rows; %2").arg(rows).arg(Status(d)));
        // Both counts include the header and the last row, so they compare directly, as text.
        return QString::number(rows) == d.recall(QStringLiteral("stock rows"))
               && Status(d) == QStringLiteral("当前所有物品的库存情况");
    });
    // The search list the typing opened closes, as a user's Escape does.
    s.waitFor(QStringLiteral("the search list to close"), [](CDriver &d) {
        // Escape is followed by false, so the wait ends only on a later pass that finds no list.
        if (QWidget *list = d.searchList()) {
            d.key(list, Qt::Key_Escape);
            return false;
        }
        return true;
    });
});

} // namespace
