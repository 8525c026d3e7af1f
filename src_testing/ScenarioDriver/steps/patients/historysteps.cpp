// The charge history "收费信息", opened from its menu entry for the current
// patient: the patient's name and balance are shown and the grid ends with
// its totals row, whose sums agree with the receipts listed above it.
#include "driver.h"
#include "stepparts.h"

namespace {

const QString kHistoryHistory = QStringLiteral("收费信息");

const StepRegistrar history("open 收费信息 for the current patient", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kHistoryHistory);
    s.waitFor(QStringLiteral("the view ") + kHistoryHistory, [](CDriver &d) { return d.findView(kHistoryHistory); });
    s.waitFor(QStringLiteral("the patient's receipts with their totals"), [](CDriver &d) {
        QWidget *view = d.findView(kHistoryHistory);
        QWidget *grid = d.child<QWidget>(view, "2121");
        const int rows = CDriver::rowCount(grid);
        if (rows < 2)
            return false;
        double need = 0;
        for (int row = 1; row < rows - 1; ++row)
            need += CDriver::rowTexts(grid, row).value(3).toDouble();
        const QStringList totals = CDriver::rowTexts(grid, rows - 1);
        const QString name = d.child<QWidget>(view, "3040")->property("text").toString();
        const QString balance = d.child<QWidget>(view, "3029")->property("text").toString();
        d.note(QStringLiteral("patient %1, %2 receipts, totals %3 / %4, balance %5")
                   .arg(name)
                   .arg(rows - 2)
                   .arg(totals.value(3), totals.value(5), balance));
        return !name.isEmpty() && totals.value(0) == QStringLiteral("  合  计")
               && totals.value(3) == QString::number(need, 'f', 2) && !balance.isEmpty();
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-7c-charge-history"), d.findView(kHistoryHistory)); });
});

} // namespace
