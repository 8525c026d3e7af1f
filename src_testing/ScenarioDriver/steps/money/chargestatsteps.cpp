// The charge statistics windows on the day's receipts: "收费统计" shows 李医生's
// takings as the receipt table sums them, "缴费方式统计" splits the day's cash,
// and "每日门店收费" lists the directory's branches and the clinic's own day.
#include "statwindowparts.h"

#include "sqlquote.h"

namespace {

const QString kFeeStatistics = QStringLiteral("收费统计");
const QString kPaymentSplit = QStringLiteral("缴费方式统计");
// The title of the window only; the menu entry that opens it is called "每日门店收费", so RunStatistic
// gets two different names in branchTakings.
const QString kBranchTakings = QStringLiteral("每日门店营业额统计");

const StepRegistrar feeStatistics("count the day's takings in 收费统计", [](Step &s) {
    RunStatistic(s, kFeeStatistics, kFeeStatistics, QStringLiteral("统计"));
    s.waitFor(QStringLiteral("李医生's 实收金额 as the receipts sum it"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kFeeStatistics), "2121");
        // The column is found by its heading in row 0, so it may move without breaking the test.
        // If the heading is missing, indexOf gives -1, value(-1) gives an empty string, and the
        // wait does not pass.
        const int column = CDriver::rowTexts(grid, 0).indexOf(QStringLiteral("实收金额"));
        QString shown;
        for (int row = 1; row < CDriver::rowCount(grid); ++row)
            if (CDriver::rowTexts(grid, row).contains(QStringLiteral("李医生")))
                shown = CDriver::rowTexts(grid, row).value(column);
        // The day comes from the window's own picker and not from the clock, so the query covers
        // the day the statistic was run for even if midnight passes in between.
        const QString day = StatDayShown(d, kFeeStatistics, "1273");
        // Receipts are matched through r.server, the worker they are booked to. COALESCE turns the
        // NULL of a day without receipts into 0, and StatAmount puts the sum into the form the
        // grid is compared in.
        const QString stored = StatAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(r.fee_fact),0) AS v FROM receipt r JOIN worker w ON w.id = r.server "
                           "WHERE w.name = '李医生' AND r.iscancel = 0 AND r.section = '' AND r.oper_time >= %1 "
                           "AND r.oper_time <= %2")
                .arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
            "v"));
        d.note(QStringLiteral("shown \"%1\", stored %2").arg(shown, stored));
        // An empty text means that no row for 李医生 was found yet, so the wait goes on.
        return !shown.isEmpty() && shown == stored;
    });
    CloseStatistic(s, kFeeStatistics, QStringLiteral("clinic-day-charge-statistics"));
});

const StepRegistrar paymentSplit("split the day's takings in 缴费方式统计", [](Step &s) {
    // The button's caption has a space here, "统 计", unlike the "统计" of the window above; the two
    // cannot be swapped.
    RunStatistic(s, kPaymentSplit, kPaymentSplit, QStringLiteral("统 计"));
    s.waitFor(QStringLiteral("现金 as the receipts sum it"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPaymentSplit), "2121");
        QString cash;
        // Data is looked for from row 2 on, one row lower than in 收费统计. The method's name is in
        // column 0 and its amount in column 2.
        for (int row = 2; row < CDriver::rowCount(grid); ++row)
            if (CDriver::rowTexts(grid, row).value(0) == QStringLiteral("现金"))
                cash = CDriver::rowTexts(grid, row).value(2);
        const QString day = StatDayShown(d, kPaymentSplit, "1185");
        // Sums only the cash part of the receipts, fact_cash, and leaves out type 3. The result
        // can thus differ from the fee_fact total that the other statistics are checked against.
        const QString stored = StatAmount(d.sqlValue(
            QStringLiteral("SELECT COALESCE(SUM(fact_cash),0) AS v FROM receipt WHERE iscancel = 0 AND type <> 3 "
                           "AND section = '' AND oper_time >= %1 AND oper_time <= %2")
                .arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
            "v"));
        d.note(QStringLiteral("现金 \"%1\", stored %2").arg(cash, stored));
        return !cash.isEmpty() && cash == stored;
    });
    CloseStatistic(s, kPaymentSplit, QStringLiteral("clinic-day-payment-split"));
});

const StepRegistrar branchTakings("run 每日门店收费", [](Step &s) {
    RunStatistic(s, QStringLiteral("每日门店收费"), kBranchTakings, QStringLiteral("查 询"));
    s.waitFor(QStringLiteral("a row per branch of the directory, then the clinic's own day"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kBranchTakings), "2121");
        // class >> 16 = 4 holds for classes 262144 to 327679, whatever their lower 16 bits are. Of
        // these, only entries with the lowest bit of attribute clear are counted.
        const int branches = d.sqlValue(QStringLiteral("SELECT COUNT(*) AS n FROM domain WHERE (class >> 16) = 4 "
                                                       "AND (attribute & 1) = 0"),
                                        "n")
                                 .toInt();
        const int rows = CDriver::rowCount(grid) - 1;
        d.note(QStringLiteral("%1 rows, %2 branches").arg(rows).arg(branches));
        // The extra row is the clinic's own day. With two branches there must be three rows below
        // the header; with none, just the one.
        return rows == branches + 1;
    });
    // A single check and not a wait: the row count above has already shown that the grid is
    // filled, so a wrong amount is a failure at once.
    s.act([](CDriver &d) {
        QWidget *window = d.window(kBranchTakings);
        QWidget *grid = d.child<QWidget>(window, "2121");
        const QStringList own = CDriver::rowTexts(grid, CDriver::rowCount(grid) - 1);
        const QString day = d.child<QDateEdit>(window, "1185")->date().toString(QStringLiteral("yyyy-MM-dd"));
        // Unlike the two queries above, this one also asks for ispayed=1, so an unpaid receipt
        // does not count.
        const double received = d.sqlValue(QStringLiteral("SELECT COALESCE(SUM(fee_fact),0) AS paid FROM receipt WHERE "
                                                          "section='' AND iscancel=0 AND ispayed=1 AND oper_time>=%1 "
                                                          "AND oper_time<=%2")
                                               .arg(SqlQuote(day), SqlQuote(day + QLatin1Char('}'))),
                                           "paid")
                                    .toDouble();
        // The amounts are compared as text with two decimals. A sum of zero is refused as well,
        // because "0.00" would otherwise match on a day without receipts and prove nothing.
        if (own.value(1) != QStringLiteral("本店") || own.value(6) != QString::asprintf("%.2f", received) || received <= 0)
            throw StepFailed(QStringLiteral("the clinic's own row shows %1, its receipts of %2 hold %3")
                                 .arg(own.join(QLatin1Char('|')), day).arg(received, 0, 'f', 2));
    });
    CloseStatistic(s, kBranchTakings, QStringLiteral("clinic-day-branch-takings"));
});

} // namespace
