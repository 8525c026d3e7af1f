// The commission sheet and the financial report on the year of a busy chain
// (yearviews.h) at its head office: a month's settlement for 40 doctors
// (one grouped statement per figure), and the report for a day, a month and the year,
// for all staff and for one doctor, each one run, beside the mariadb client
// running the report's statements of the last round on copies of the tables
// with CHAR text columns (old_receipt, old_detail) in the same run. Target:
// each under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeReportBench
#include "yearviews.h"

#include "clientbaseline.h"

#include "ccashincenterform.h"
#include "cformcastorel.h"
#include "commissionformulas.h"
#include "financialreportqueries.h"

#include "gridctrl.h"

#include <QDateEdit>
#include <QDir>

#include <functional>
#include <QListWidget>
#include <QRadioButton>

namespace {

constexpr int kReportRepeats = 1;   // a year run takes seconds on a loaded machine

// The report's statements over the range for all staff, as they were.
QStringList OldReportStatements(QDate begin, QDate end)
{
    const bool longRange = begin.daysTo(end) >= 92;
    const QString where = QStringLiteral("receipt.oper_time>='%1' and receipt.oper_time<='%2}' and 1=1 and "
                                         "receipt.iscancel=0 and receipt.ispayed=1 and 1=1")
                              .arg(begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
    const QString visits = QStringLiteral("patlog.start_patient>='%1' and patlog.start_patient<='%2}'")
                               .arg(begin.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
    const QString lines = longRange ? QStringLiteral("old_detail as detail FORCE INDEX (figures) STRAIGHT_JOIN old_receipt "
                                                     "as receipt IGNORE INDEX (paid) on receipt.id=detail.receipt")
                                    : QStringLiteral("old_receipt as receipt IGNORE INDEX (paid) join old_detail as detail "
                                                     "on receipt.id=detail.receipt");
    return {QStringLiteral("select bOrigin,count(*) as number from patlog where %1 group by bOrigin").arg(visits),
            QStringLiteral("select sum(fee_fact),sum(fee_need),sum(fact_cash),sum(fact_creditcard),sum(fact_card),"
                           "sum(fact_bonus),sum(payBefore) from old_receipt as receipt IGNORE INDEX (paid) where %1")
                .arg(where),
            QStringLiteral("select sum(fee_fact) from old_receipt as receipt IGNORE INDEX (paid) where %1 and "
                           "receipt.Client IN (select patlog.patient from patlog where patlog.bOrigin=1 and %2)")
                .arg(where, visits),
            QStringLiteral("select detail.name,min(detail.category) as category,sum(detail.quantity),"
                           "sum(detail.discount_fee),sum(detail.fact_pay) from %1 where %2 group by detail.name order by "
                           "category")
                .arg(lines, where),
            QStringLiteral("select repayment.name,min(repayment.category) as category,sum(repayment.fact_pay) from "
                           "old_receipt as receipt IGNORE INDEX (paid) STRAIGHT_JOIN repayment on "
                           "receipt.id=repayment.receipt where %1 group by repayment.name order by category")
                .arg(where)};
}

void TimeReport(YearViewsWorld &w, const char *what, CFormCastorel &report, QDate begin, QDate end, int staffRow)
{
    const bool day = begin == end;
    static_cast<QRadioButton *>(report.Control(day ? 2010 : 2011))->setChecked(true);
    static_cast<QDateEdit *>(report.Control(2009))->setDate(begin);
    static_cast<QDateEdit *>(report.Control(2000))->setDate(begin);
    static_cast<QDateEdit *>(report.Control(2001))->setDate(end);
    static_cast<QListWidget *>(report.Control(2008))->setCurrentRow(staffRow);
    const double ms = BenchDatabase::MedianMs(kReportRepeats, [&] { report.OnMakeReport(); });
    std::printf("%-36s %4d rows  %8.1f ms\n", what, report.Grid()->GetRowCount(), ms);
    if (staffRow == 0)
        ClientBaseline::TimeIntoFile(*w.db, "  the old statements", OldReportStatements(begin, end));
}

void TimeReportAll(YearViewsWorld &w)
{
    CCashInCenterForm sheet;
    sheet.MonthPicker()->setDate(QDate(2026, 6, 1));
    const double settle = BenchDatabase::MedianMs(kReportRepeats, [&] { sheet.OnSettle(); });
    std::printf("%-36s %4d rows  %8.1f ms\n", "结算中心 40 doctors, June", sheet.Grid()->GetRowCount(), settle);
    CFormCastorel report;
    const QDate first(2026, 1, 1), last(2026, 12, 31);
    for (int staffRow : {0, 1}) {
        const bool all = staffRow == 0;
        TimeReport(w, all ? "财务报告 all staff, a day" : "财务报告 one doctor, a day", report, QDate(2026, 6, 15),
                   QDate(2026, 6, 15), staffRow);
        TimeReport(w, all ? "财务报告 all staff, June" : "财务报告 one doctor, June", report, QDate(2026, 6, 1),
                   QDate(2026, 6, 30), staffRow);
        TimeReport(w, all ? "财务报告 all staff, year" : "财务报告 one doctor, year", report, first, last, staffRow);
    }
}

// Each of the report's statements alone over the year, to see where its time goes.
void TimeParts()
{
    using namespace FinancialReportQueries;
    struct Case {
        const char *what;
        const char *column;
        const char *staff;
    };
    for (const Case &c : {Case {"all staff", "Server", ""}, Case {"one doctor", "Server", "D00"},
                          Case {"one nurse", "Business", "N00"}, Case {"one cashier", "Receiver", "C00"}}) {
        Request request;
        request.begin = QDate(2026, 1, 1);
        request.end = QDate(2026, 12, 31);
        request.staffColumn = QString::fromLatin1(c.column);
        request.allStaff = *c.staff == 0;
        request.staffId = QString::fromLatin1(c.staff);
        CRecordsetLease rs(&CTestBus::BusSend);
        int rows = 0;
        const auto time = [&](const char *part, const std::function<int()> &read) {
            const double ms = BenchDatabase::MedianMs(1, [&] { rows = read(); });
            std::printf("  %-12s %-12s %5d rows %8.1f ms\n", c.what, part, rows, ms);
        };
        time("items", [&] { return int(Items(rs.Get(), request).size()); });
        time("repaid", [&] { return int(RepaidItems(rs.Get(), request).size()); });
        time("money", [&] { return int(SumMoney(rs.Get(), request, {}).received > 0); });
        time("visits", [&] { return CountVisits(rs.Get(), request).first; });
    }
}

int MeasureReports()
{
    auto &world = *new YearViewsWorld;
    if (!world.Prepare(QStringLiteral("q8_bench_chargereport")))
        return BenchDatabase::NoDatabase();
    world.module->Parameters().compact = 1;
    CommissionFormulas::SetFilePath(QDir::temp().filePath(QStringLiteral("q8_bench_account_math_set.ini")));
    if (!world.CopyOldTables())
        return 1;
    std::printf("-- the tables as filled\n");
    // Q8_REPORT_PARTS=1: the statements one by one, then the report on the tables as filled
    // only; =only: the statements alone.
    const QByteArray parts = qgetenv("Q8_REPORT_PARTS");
    if (!parts.isEmpty()) {
        std::printf("the year's statements one at a time\n");
        TimeParts();
        if (parts == "only")
            return 0;
    }
    TimeReportAll(world);
    if (!parts.isEmpty())
        return 0;
    if (!world.RebuildTables())
        return 1;
    std::printf("-- the tables rebuilt, as the upgrade leaves them\n");
    TimeReportAll(world);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureReports);
}
