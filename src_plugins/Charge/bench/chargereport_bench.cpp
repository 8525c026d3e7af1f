// The commission sheet and the financial report on the year of a busy chain
// (yearviews.h) at its head office: a month's settlement for 40 doctors
// (one grouped statement per figure), and the report for a day, a month and the year,
// for all staff and for one doctor. Each one run, without
// and with a key on receipt(Server, oper_time). Target: each under 3 s.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeReportBench
#include "yearviews.h"

#include "ccashincenterform.h"
#include "cformcastorel.h"
#include "commissionformulas.h"

#include "gridctrl.h"

#include <QDateEdit>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>

namespace {

constexpr int kReportRepeats = 1;   // a year run takes seconds on a loaded machine

void TimeReport(const char *what, CFormCastorel &report, QDate begin, QDate end, int staffRow)
{
    const bool day = begin == end;
    static_cast<QRadioButton *>(report.Control(day ? 2010 : 2011))->setChecked(true);
    static_cast<QDateEdit *>(report.Control(2009))->setDate(begin);
    static_cast<QDateEdit *>(report.Control(2000))->setDate(begin);
    static_cast<QDateEdit *>(report.Control(2001))->setDate(end);
    static_cast<QListWidget *>(report.Control(2008))->setCurrentRow(staffRow);
    const double ms = BenchDatabase::MedianMs(kReportRepeats, [&] { report.OnMakeReport(); });
    std::printf("%-36s %4d rows  %8.1f ms\n", what, report.Grid()->GetRowCount(), ms);
}

void TimeReportAll(YearViewsWorld &)
{
    CCashInCenterForm sheet;
    sheet.MonthPicker()->setDate(QDate(2026, 6, 1));
    const double settle = BenchDatabase::MedianMs(kReportRepeats, [&] { sheet.OnSettle(); });
    std::printf("%-36s %4d rows  %8.1f ms\n", "结算中心 40 doctors, June", sheet.Grid()->GetRowCount(), settle);
    CFormCastorel report;
    const QDate first(2026, 1, 1), last(2026, 12, 31);
    for (int staffRow : {0, 1}) {
        const bool all = staffRow == 0;
        TimeReport(all ? "财务报告 all staff, a day" : "财务报告 one doctor, a day", report, QDate(2026, 6, 15),
                   QDate(2026, 6, 15), staffRow);
        TimeReport(all ? "财务报告 all staff, June" : "财务报告 one doctor, June", report, QDate(2026, 6, 1),
                   QDate(2026, 6, 30), staffRow);
        TimeReport(all ? "财务报告 all staff, year" : "财务报告 one doctor, year", report, first, last, staffRow);
    }
}

int MeasureReports()
{
    auto &world = *new YearViewsWorld;
    if (!world.Prepare(QStringLiteral("q8_bench_chargereport")))
        return BenchDatabase::NoDatabase();
    world.module->Parameters().compact = 1;
    CommissionFormulas::SetFilePath(QDir::temp().filePath(QStringLiteral("q8_bench_account_math_set.ini")));
    world.SetServerKey(false);
    std::printf("-- without a key on receipt(Server, oper_time)\n");
    TimeReportAll(world);
    world.SetServerKey(true);
    std::printf("-- with a key on receipt(Server, oper_time)\n");
    TimeReportAll(world);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureReports);
}
