// "收费日志" on the day's receipts: the list holds one row per receipt not
// voided and its "合计" of 本单实收 is their takings; "导出Excel" writes the
// workbook to the path typed into the save dialog, which the day's test reads.
#include "statwindowparts.h"

#include "sqlquote.h"

namespace {

const QString kChargeLogWindow = QStringLiteral("收费日志");
constexpr int kChargeLogPaidTotalColumn = 15;

// Today's receipts of the log as the window's first picker shows the day,
// of the desk's own branch (section ''), which the log lists: a chain's
// other branches take receipts the same day.
QString ChargeLogStored(CDriver &d, const char *what)
{
    const QString day = d.child<QDateEdit>(d.window(kChargeLogWindow), "1185")->date().toString(
        QStringLiteral("yyyy-MM-dd"));
    return d.sqlValue(QStringLiteral("SELECT %1 AS v FROM receipt WHERE iscancel = 0 AND section = '' AND oper_time >= %2 "
                                     "AND oper_time <= %3")
                          .arg(QLatin1String(what), SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
                      "v");
}

const StepRegistrar listChargeLog("list the day's receipts in 收费日志", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("财务中心"), kChargeLogWindow);
    s.waitFor(QStringLiteral("the window ") + kChargeLogWindow, [](CDriver &d) { return d.findWindow(kChargeLogWindow); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kChargeLogWindow), QStringLiteral("查 询"))); });
    s.waitFor(QStringLiteral("a row per receipt and 合计 of 本单实收 as stored"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kChargeLogWindow), "2121");
        int receipts = 0;
        QString total;
        for (int row = 2; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.value(0) == QStringLiteral("合计"))
                total = cells.value(kChargeLogPaidTotalColumn);
            else if (cells.value(1) != QStringLiteral("小计"))
                ++receipts;
        }
        const int stored = ChargeLogStored(d, "COUNT(*)").toInt();
        const QString storedTotal = QString::asprintf("%.2f", ChargeLogStored(d, "COALESCE(SUM(fee_fact),0)").toDouble());
        d.note(QStringLiteral("%1 rows, %2 stored; 合计 \"%3\", stored %4").arg(receipts).arg(stored).arg(total, storedTotal));
        return stored > 0 && receipts == stored && total == storedTotal;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-charge-log"), d.window(kChargeLogWindow)); });
});

const StepRegistrar exportChargeLog("export 收费日志", [](Step &s) {
    ExportThroughSaveDialog(s, kChargeLogWindow, ShotsFile(QStringLiteral("clinic-day-charge-log.xlsx")));
    s.act([](CDriver &d) { d.window(kChargeLogWindow)->close(); });
    s.waitFor(QStringLiteral("the window closed"), [](CDriver &d) { return !d.findWindow(kChargeLogWindow); });
});

} // namespace
