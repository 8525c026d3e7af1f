// 收费明细日志 and 欠费统计 on the year of a busy chain (chargeyear.h) at the
// head office, "全部", every line priced and one line in ten owing 20: first
// the workbooks of a month and of the year (time, size, peak), then the
// detail log for a day, a month and the year (rows, the statements read
// row by row, filling the grid, the whole run, the peak memory so far, and
// the same statements by the mariadb client into a file), the debt list for
// a day, a month and the year beside its old statement run by the client;
// the tables as upgraded.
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

// The debt list's statement as it was: receipts first, the owing test on
// each line's row.
QString OldDebtStatement(const DetailRange &range)
{
    return QStringLiteral("select a.section,a.receiver,a.oper_time,a.fid,a.Server,a.Business,a.assist_server,a.Client,"
                          "c.name as detailname,c.discount_fee,c.fact_pay,c.debt from receipt as a, detail as c "
                          "where a.id=c.receipt and a.oper_time>='%1' and a.oper_time<='%2}' and a.type<>3 and "
                          "a.ispayed=1 and a.iscancel=0 and c.discount_fee-c.fact_pay-c.debt>0.00001 and 1=1 and 1=1 "
                          "order by a.fid")
        .arg(range.begin.toString(QStringLiteral("yyyy-MM-dd")), range.end.toString(QStringLiteral("yyyy-MM-dd")));
}

void TimeDebts(ChargeYear::World &w, const DetailRange &range)
{
    CDlgDebtLog window(*w.module);
    SetDetailRange(window, range.begin, range.end);
    const double totalMs = BenchDatabase::MedianMs(range.repeats, [&] { window.Query(); });
    CRecordsetLease rs(&CTestBus::BusSend);
    const double queryMs = BenchDatabase::MedianMs(range.repeats, [&] {
        QList<ChargeDetailQueries::DebtRow> read;
        ChargeDetailQueries::ReadDebts(rs.Get(), range.begin, range.end, QStringLiteral("1=1"), QStringLiteral("1=1"),
                                       read);
    });
    std::printf("欠费统计 %-6s %7d rows  query %8.1f  fill %8.1f  total %8.1f ms  peak %6.0f MB\n", range.name,
                window.Grid()->GetRowCount() - 1, queryMs, totalMs - queryMs, totalMs, ChargeYear::PeakMb());
    ClientBaseline::TimeIntoFile(*w.db, "  the old statement", {OldDebtStatement(range)});
}

// The workbooks of a month and then of the year, before the window's own
// runs hold the year: the year's peak beside the month's is what it adds.
void TimeDetailExports(ChargeYear::World &w)
{
    for (const DetailRange &range : {kDetailRanges[1], kDetailYear}) {
        CDlgDetailLog window(*w.module);
        SetDetailRange(window, range.begin, range.end);
        ChargeYear::TimeWorkbook(range.name, [&window] { return window.ExportExcel(); });
    }
}

void TimeAllDetails(ChargeYear::World &w, const char *caption)
{
    std::printf("\n%s\n", caption);
    TimeDetailExports(w);
    for (const DetailRange &range : kDetailRanges)
        TimeDetailLog(w, range);
    for (const DetailRange &range : kDetailRanges)
        TimeDebts(w, range);
    TimeDebts(w, kDetailYear);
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
                   "fact_pay=price*quantity-IF(substr(id,2)%10=0,20,0)");
    TimeAllDetails(world, "the tables as upgraded");
    // As the upgrade step that makes the text columns VARCHAR leaves them:
    // the keys built sorted, where the fill's random ids left pages half full.
    if (!world.db->Exec(QStringLiteral("ALTER TABLE receipt FORCE")) || !world.db->Exec(QStringLiteral("ALTER TABLE detail FORCE")))
        return 1;
    std::printf("\nthe tables rebuilt, as the upgrade leaves them\n");
    TimeDebts(world, kDetailYear);
    std::printf("\nthe year\n");
    TimeDetailLog(world, kDetailYear);
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureDetailLog);
}
