// 收费明细日志 and 欠费统计 on the year of a busy chain (chargeyear.h) at the
// head office, "全部", every line priced and one line in ten owing 20: the
// detail log for a day, a month and the year (rows, the statements read
// row by row, filling the grid, the whole run, the peak memory so far, and
// the same statements by the mariadb client into a file), the debt list for
// the year and the workbook of a month. Twice: without the keys on
// receipt(oper_time) and patlog(start_patient), then with both.
// Targets: a day under 0.5 s, a month under 5 s; the year under 60 s and 1 GB.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeDetailLogBench
#include "benchdatabase.h"
#include "chargeyear.h"
#include "clientbaseline.h"

#include "cdlgdebtlog.h"
#include "cdlgdetaillog.h"
#include "chargedetailqueries.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "recordsetlease.h"

#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

struct DetailRange {
    const char *name;
    QDate begin, end;
    int repeats;
};
const DetailRange kDetailRanges[] = {{"day", QDate(2026, 6, 15), QDate(2026, 6, 15), 3},
                                     {"month", QDate(2026, 6, 1), QDate(2026, 6, 30), 1}};
// Last of all: the year's grid may not fit in memory.
const DetailRange kDetailYear = {"year", QDate(2026, 1, 1), QDate(2026, 12, 31), 1};

void SetDetailRange(CChargeStatWindow &window, const QDate &begin, const QDate &end)
{
    static_cast<QDateEdit *>(window.Control(1185))->setDate(begin);
    static_cast<QDateEdit *>(window.Control(1186))->setDate(end);
}

void TimeDetailLog(ChargeYear::World &w, const DetailRange &range)
{
    CDlgDetailLog window(*w.module);
    SetDetailRange(window, range.begin, range.end);
    const double totalMs = BenchDatabase::MedianMs(range.repeats, [&] { window.Query(); });
    const int rows = window.Grid()->GetRowCount() - 1;
    ChargeDetailQueries::DetailFilter filter;
    filter.begin = range.begin;
    filter.end = range.end;
    filter.staffColumn = QStringLiteral("Server");
    filter.branchCondition = QStringLiteral("1=1");
    CRecordsetLease rs(&CTestBus::BusSend);
    const double queryMs = BenchDatabase::MedianMs(range.repeats, [&] {
        ChargeDetailQueries::StreamDetailLog(rs.Get(), filter, true,
                                             {[](int) {}, [](const ChargeDetailQueries::DetailRow &) {}});
    });
    std::printf("收费明细日志 %-6s %7d rows  query %8.1f  fill %8.1f  total %8.1f ms  peak %6.0f MB\n", range.name, rows,
                queryMs, totalMs - queryMs, totalMs, ChargeYear::PeakMb());
    ClientBaseline::TimeIntoFile(*w.db, range.name, ChargeDetailQueries::DetailLogStatements(filter));
}

void TimeDebts(ChargeYear::World &w)
{
    CDlgDebtLog window(*w.module);
    SetDetailRange(window, QDate(2026, 1, 1), QDate(2026, 12, 31));
    const double totalMs = BenchDatabase::MedianMs(1, [&] { window.Query(); });
    CRecordsetLease rs(&CTestBus::BusSend);
    const double queryMs = BenchDatabase::MedianMs(1, [&] {
        QList<ChargeDetailQueries::DebtRow> read;
        ChargeDetailQueries::ReadDebts(rs.Get(), QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("1=1"),
                                       QStringLiteral("1=1"), read);
    });
    std::printf("欠费统计 year   %7d rows  query %8.1f  fill %8.1f  total %8.1f ms  peak %6.0f MB\n",
                window.Grid()->GetRowCount() - 1, queryMs, totalMs - queryMs, totalMs, ChargeYear::PeakMb());
}

void TimeDetailExport(ChargeYear::World &w)
{
    CDlgDetailLog window(*w.module);
    SetDetailRange(window, QDate(2026, 6, 1), QDate(2026, 6, 30));
    ChargeYear::TimeMonthWorkbook([&window] { return window.ExportExcel(); });
}

void TimeAllDetails(ChargeYear::World &w, const char *caption)
{
    std::printf("\n%s\n", caption);
    for (const DetailRange &range : kDetailRanges)
        TimeDetailLog(w, range);
    TimeDebts(w);
    TimeDetailExport(w);
}

} // namespace

static int MeasureDetailLog()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new ChargeYear::World;
    if (!world.Prepare(QStringLiteral("q8_bench_detaillog")))
        return BenchDatabase::NoDatabase();
    // Without the category table every row would ask for it again.
    {
        CRecordsetLease rs(&CTestBus::BusSend);
        ChargeSchema::Upgrade(rs.Get(), "category", 0);
    }
    world.db->Exec("UPDATE detail SET fee=price*quantity, discount_fee=price*quantity, "
                   "fact_pay=price*quantity-IF(conv(id,16,10)%10=0,20,0)");
    // As upgraded, receipt(oper_time) has its key and patlog(start_patient) none.
    world.db->Exec("ALTER TABLE receipt DROP KEY oper_time");
    TimeAllDetails(world, "without keys on receipt(oper_time) and patlog(start_patient)");
    world.db->Exec("ALTER TABLE receipt ADD KEY oper_time (oper_time)");
    world.db->Exec("ALTER TABLE patlog ADD KEY bench_start (start_patient)");
    TimeAllDetails(world, "with keys on receipt(oper_time) and patlog(start_patient)");
    std::printf("\nthe year, with the keys\n");
    TimeDetailLog(world, kDetailYear);
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureDetailLog);
}
