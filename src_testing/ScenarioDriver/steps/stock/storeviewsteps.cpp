// The stock query view "库存查询", opened from its button "查询统计" of the
// group "库存/药品": the stock list of every shown item, and its "合计" row
// holding the sum of the quantities listed.
#include "driver.h"
#include "stepparts.h"

namespace {

const QString kStoreViewView = QStringLiteral("库存查询");
constexpr int kStoreViewQuantityColumn = 5;

const StepRegistrar stockQuery("open 库存查询 and see the stock list with its totals", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("查询统计"));
    s.waitFor(QStringLiteral("the view ") + kStoreViewView, [](CDriver &d) { return d.findView(kStoreViewView); });
    s.waitFor(QStringLiteral("the stock list ending with 合计 over its rows"), [](CDriver &d) {
        QWidget *view = d.findView(kStoreViewView);
        QWidget *grid = d.child<QWidget>(view, "3000");
        const int rows = CDriver::rowCount(grid);
        if (rows < 2)
            return false;
        double listed = 0;
        for (int row = 1; row < rows - 1; ++row)
            listed += CDriver::rowTexts(grid, row).value(kStoreViewQuantityColumn).toDouble();
        const QStringList total = CDriver::rowTexts(grid, rows - 1);
        d.note(QStringLiteral("%1 items, header %2, totals %3").arg(rows - 2).arg(CDriver::rowTexts(grid, 0).join(QLatin1Char(' ')),
                                                                          total.join(QLatin1Char(' '))));
        return CDriver::rowTexts(grid, 0).value(0) == QStringLiteral("编号") && total.value(0) == QStringLiteral("合计")
               && qAbs(total.value(kStoreViewQuantityColumn).toDouble() - listed) < 0.001
               && d.shows(view, QStringLiteral("当前所有物品的库存情况"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-9b-stock-query")); });
});

} // namespace
