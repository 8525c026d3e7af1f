// 收费日志 on the year of a busy chain (chargeyear.h) at the head office,
// "全部", the patient module answering the look-ups: a day, a month and the
// year by 收费日期, and a month by 划价日期. For each: the rows, the receipt
// statement, the item and card statements, the patients' names, filling the
// grid (the run less those), the whole run and the peak memory so far, beside
// the baseline: the same statements run by the mariadb client into a file.
// First the workbooks of a month and of the year (time, size, peak). Three times: without the key on
// receipt(oper_time); the tables as upgraded (keys on receipt(oper_time) and
// receipt(date)); with a key on tessimoroper(receipt) too.
// Targets: a day under 0.5 s, a month under 5 s; the year as measured.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeLogBench
#include "benchdatabase.h"
#include "chargeyear.h"
#include "clientbaseline.h"

#include "cdlg_charge_log.h"
#include "chargelogqueries.h"
#include "chargemodule.h"

#include "gridctrl.h"
#include "gridmgr.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "testfakes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct LogRange {
    const char *name;
    QDate begin, end;
    bool pricingDate;
    int repeats;
};
const LogRange kLogRanges[] = {{"day", QDate(2026, 6, 15), QDate(2026, 6, 15), false, 3},
                               {"month", QDate(2026, 6, 1), QDate(2026, 6, 30), false, 3},
                               {"month 划价", QDate(2026, 6, 1), QDate(2026, 6, 30), true, 1},
                               {"year", QDate(2026, 1, 1), QDate(2026, 12, 31), false, 1}};

using LogWorld = ChargeYear::World;

// The statements of one run: the receipts, then their items, card codes and
// patients' names as the log asks them.
QStringList LogStatements(const QString &receiptSql, const QStringList &ids, const QStringList &patients)
{
    QStringList statements = {receiptSql};
    const int chunk = ChargeLogQueries::kIdChunk;
    for (qsizetype first = 0; first < ids.size(); first += chunk)
        statements << QStringLiteral("select name,receipt,quantity from detail where receipt IN(%1)")
                          .arg(SqlQuoteList(ids.mid(first, chunk)));
    statements << (ids.size() <= chunk ? QStringLiteral("select code,receipt from tessimoroper where receipt IN(%1)")
                                             .arg(SqlQuoteList(ids))
                                       : QStringLiteral("select code,receipt from tessimoroper where receipt<>''"));
    for (qsizetype first = 0; first < patients.size(); first += chunk)
        statements << QStringLiteral("select id,name from patient where id IN(%1)")
                          .arg(SqlQuoteList(patients.mid(first, chunk)));
    return statements;
}

bool PrepareLogYear(LogWorld &w)
{
    // The year's card operations carry the receipts they paid.
    return w.Prepare(QStringLiteral("q8_bench_chargelog"));
}

void TimeLog(LogWorld &w, const LogRange &range)
{
    CDlg_Charge_Log window(*w.module);
    static_cast<QComboBox *>(window.Control(2215))->setCurrentIndex(range.pricingDate ? 1 : 0);
    static_cast<QDateEdit *>(window.Control(1185))->setDate(range.begin);
    static_cast<QDateEdit *>(window.Control(1186))->setDate(range.end);
    const double totalMs = BenchDatabase::MedianMs(range.repeats, [&] { window.Query(); });
    const int rows = window.Grid()->GetRowCount() - 2;

    ChargeLogQueries::ChargeLogFilter filter;
    filter.begin = range.begin;
    filter.end = range.end;
    filter.byPricingDate = range.pricingDate;
    filter.staffColumn = QStringLiteral("Server");
    filter.branchCondition = QStringLiteral("1=1");
    QList<PAY_METHOD> methods;
    for (const PAY_METHOD &method : w.module->Cache().GetPaymentMethods(false))
        if (method.enabled)
            methods << method;
    CRecordsetLease rs(&CTestBus::BusSend);
    const QString receiptSql = ChargeLogQueries::BuildChargeLogQuery(filter, methods);
    QStringList ids, patients;
    const double queryMs = BenchDatabase::MedianMs(range.repeats, [&] {
        QList<ChargeLogQueries::ChargeLogReceipt> receipts;
        ChargeLogQueries::ReadReceipts(rs.Get(), receiptSql, methods, receipts);
        ids.clear();
        patients.clear();
        QSet<QString> seen;
        for (const auto &receipt : receipts) {
            ids << receipt.id;
            if (!seen.contains(receipt.client)) {
                seen.insert(receipt.client);
                patients << receipt.client;
            }
        }
    });
    const double textsMs = BenchDatabase::MedianMs(range.repeats, [&] { ChargeLogQueries::ReadTexts(rs.Get(), ids); });
    const double namesMs =
        BenchDatabase::MedianMs(range.repeats, [&] { ChargeLogQueries::ReadPatientNames(rs.Get(), patients); });
    rs = CRecordsetLease();
    const double clientMs = ClientBaseline::TimeIntoFile(*w.db, range.name, LogStatements(receiptSql, ids, patients));
    std::printf("收费日志 %-11s %7d rows  query %8.1f  items+cards %8.1f  names %7.1f  fill %8.1f  total %8.1f ms  "
                "peak %6.0f MB  | mariadb client %8.1f ms\n",
                range.name, rows, queryMs, textsMs, namesMs, totalMs - queryMs - textsMs - namesMs, totalMs,
                ChargeYear::PeakMb(), clientMs);
}

// The workbooks of a month and then of the year, before the window's own
// runs hold the year: the year's peak beside the month's is what it adds.
void TimeExports(LogWorld &w)
{
    for (const LogRange &range : {kLogRanges[1], kLogRanges[3]}) {
        CDlg_Charge_Log window(*w.module);
        static_cast<QDateEdit *>(window.Control(1185))->setDate(range.begin);
        static_cast<QDateEdit *>(window.Control(1186))->setDate(range.end);
        ChargeYear::TimeWorkbook(range.name, [&window] { return window.ExportExcel(); });
    }
}

void TimeAllLogs(LogWorld &w, const char *caption)
{
    std::printf("\n%s\n", caption);
    TimeExports(w);
    for (const LogRange &range : kLogRanges)
        TimeLog(w, range);
}

} // namespace

static int MeasureChargeLog()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new LogWorld;
    if (!PrepareLogYear(world))
        return BenchDatabase::NoDatabase();
    world.db->Exec("ALTER TABLE receipt DROP KEY oper_time");
    TimeAllLogs(world, "without the key on receipt(oper_time)");
    world.db->Exec("ALTER TABLE receipt ADD KEY oper_time (oper_time)");
    TimeAllLogs(world, "the tables as upgraded: keys on receipt(oper_time) and receipt(date)");
    world.db->Exec("ALTER TABLE tessimoroper ADD KEY bench_receipt (receipt)");
    TimeAllLogs(world, "and a key on tessimoroper(receipt)");
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureChargeLog);
}
