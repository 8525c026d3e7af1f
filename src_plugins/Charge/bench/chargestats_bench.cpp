// The charge statistics windows on the year of a busy chain (chargeyear.h):
// 收费统计 per staff kind at the head office ("全部" and one branch),
// 每日门店收费 and 缴费方式统计, each over a day, a month and the year. For
// each: the rows shown, the time of the statements alone, of filling the
// grid (the window's run less its statements) and of the whole run, beside
// the plainest baseline: one grouped sum over the same days read row by row
// through a bare recordset; 每日门店收费 beside its old statements run by the
// mariadb client; the tables as upgraded.
// Targets: the year under 3 s, a month under 1 s.
// Q8_STATS_ONLY names the windows to run (fee, section, payment; with
// "rebuilt" the passes on rebuilt tables too), each of 每日门店收费's
// statements then timed singly beside the client instead of the old ones.
// Q8_STATS_HOLD=N keeps the filled year N seconds after the first pass, for
// trying other statements on it in the client (the run's own server).
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/ChargeStatsBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "benchdatabase.h"
#include "chargeyear.h"
#include "clientbaseline.h"

#include "cdlg_statistic_fee.h"
#include "cdlgchargesection.h"
#include "cdlgpayment.h"
#include "chargemodule.h"
#include "chargestatqueries.h"

#include "gridctrl.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "statisticscope.h"
#include "testfakes.h"
#include "trace.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

struct StatsRange {
    const char *name;
    QDate begin, end;
};
const StatsRange kStatsRanges[] = {{"day", QDate(2026, 6, 15), QDate(2026, 6, 15)},
                                   {"month", QDate(2026, 6, 1), QDate(2026, 6, 30)},
                                   {"year", QDate(2026, 1, 1), QDate(2026, 12, 31)}};

struct StatsStaffKind {
    const char *label;
    const char *column;
};
// The window's kinds in its list order.
const StatsStaffKind kStatsStaffKinds[] = {{"医生", "server"}, {"护士", "business"}, {"收款员", "Receiver"}};

constexpr int kStatsRepeats = 3;
volatile double g_statsSink = 0;

struct StatsWorld {
    std::unique_ptr<CTestDatabase> db;
    std::unique_ptr<CChargeModule> module;
    CTestFakes fakes;
    DOMAIN_LIST domains;
};


void AnswerTheChain(StatsWorld &w)
{
    ChargeYear::AnswerTheChain(w.domains, w.fakes);
    CTestBus &bus = CTestBus::Instance();
    bus.AddHandler(PM_STAFF_LIST_ACTIVE, [](intptr_t, intptr_t b) {
        for (int i = 0; i < 16; ++i)
            reinterpret_cast<WORKER_LIST *>(b)->push_back(
                {QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("收款员%1").arg(i)});
    });
}

bool PrepareTheYear(StatsWorld &w)
{
    w.db = BenchDatabase::Open(QStringLiteral("q8_bench_chargestats"));
    if (!w.db)
        return false;
    AnswerTheChain(w);
    if (!ChargeYear::LoadOwners())
        return false;
    CTestBus::Instance().RunHostInit();
    w.module = std::make_unique<CChargeModule>(&CTestBus::BusSend, nullptr);
    uint8_t proceed = 1;
    w.module->OnHostInit(&proceed);
    w.module->Cache().SetPaymentMask(ChargeYear::kPaymentMask);
    w.module->Cache().GetPaymentMethods(true);
    QElapsedTimer timer;
    timer.start();
    if (!ChargeYear::Fill(*w.db, *w.module))
        return false;
    std::printf("the year filled in %.1f s\n", timer.elapsed() / 1000.0);
    // What a day and a month of the receipts' summary hold beside the receipts.
    std::printf("counted receipts a day %s; the summary's rows a day (all kinds) %s, a month %s; of one kind a day "
                "%s, a month %s\n",
                qPrintable(w.db->Value(QStringLiteral("select count(*)/365 from receipt where iscancel=0"))),
                qPrintable(w.db->Value(QStringLiteral("select count(*)/365 from day_receipts where grain='d'"))),
                qPrintable(w.db->Value(QStringLiteral("select count(*)/12 from day_receipts where grain='m'"))),
                qPrintable(w.db->Value(QStringLiteral("select count(*)/365 from day_receipts where grain='d' and "
                                                      "kind='Server'"))),
                qPrintable(w.db->Value(QStringLiteral("select count(*)/12 from day_receipts where grain='m' and "
                                                      "kind='Server'"))));
    return true;
}

void Report(const QString &what, const StatsRange &range, int rows, double queryMs, double totalMs, double bareMs)
{
    std::printf("%-26s %-5s %6d rows  query %7.1f  fill %6.1f  total %7.1f ms  (bare %7.1f ms)\n",
                qPrintable(what), range.name, rows, queryMs, totalMs - queryMs, totalMs, bareMs);
}

QString StatsDayBounds(const char *column, const StatsRange &range)
{
    return QStringLiteral("%1>='%2' and %1<='%3}'")
        .arg(QLatin1String(column), range.begin.toString(QStringLiteral("yyyy-MM-dd")),
             range.end.toString(QStringLiteral("yyyy-MM-dd")));
}

// The plainest way to the same kind of answer: one grouped sum, every row read.
double BareMs(const QString &sql)
{
    CRecordsetLease rs(&CTestBus::BusSend);
    return BenchDatabase::MedianMs(kStatsRepeats, [&] {
        double sum = 0;
        if (Recordset::Query(rs.Get(), sql) > 0)
            for (; !rs->IsEOF(); rs->MoveNext())
                sum += QByteArray(rs->GetField("s")).toDouble();
        g_statsSink = sum;
    });
}

void SetStatsDates(CChargeStatWindow &window, int from, int to, const StatsRange &range)
{
    static_cast<QDateEdit *>(window.Control(from))->setDate(range.begin);
    static_cast<QDateEdit *>(window.Control(to))->setDate(range.end);
}

void TimeFee(StatsWorld &w, int kindIndex, int branchIndex, const StatsRange &range)
{
    const StatsStaffKind &kind = kStatsStaffKinds[kindIndex];
    CDlg_Statistic_Fee window(*w.module);
    SetStatsDates(window, 1273, 1274, range);
    static_cast<QComboBox *>(window.Control(1107))->setCurrentIndex(kindIndex);
    auto *branches = static_cast<QComboBox *>(window.Control(2041));
    branches->setCurrentIndex(branchIndex);
    const double totalMs = BenchDatabase::MedianMs(kStatsRepeats, [&] { window.Run(); });

    // The window's statement as it builds it.
    ChargeStatQueries::StaffSumRequest request;
    request.begin = range.begin;
    request.end = range.end;
    request.staffColumn = QString::fromLatin1(kind.column);
    request.byBranch = true;
    request.branchCondition = StatisticScope::BranchCondition(
        StatisticScope::Chosen(&CTestBus::BusSend, true, branches), QStringLiteral("section"));
    request.staffCondition = QStringLiteral("1=1");
    request.sumColumns = {"fee_total", "fee_need",  "payBefore", "fee_fact",   "fact_cash", "fact_creditcard",
                          "fact_card", "fact_bonus", "fact_ybcard", "fact_gift", "dividend"};
    CRecordsetLease rs(&CTestBus::BusSend);
    const double queryMs = BenchDatabase::MedianMs(kStatsRepeats, [&] {
        QList<ChargeStatQueries::StaffSumRow> rows;
        ChargeStatQueries::SumByStaff(rs.Get(), request, rows);
    });
    rs = CRecordsetLease();
    const double bareMs = BareMs(QStringLiteral("select section, %1, sum(fee_fact) as s from receipt where %2 and "
                                                "iscancel=0 and %3 group by section, %1")
                                     .arg(request.staffColumn, StatsDayBounds("oper_time", range),
                                          request.branchCondition));
    Report(QStringLiteral("收费统计 %1 %2").arg(QString::fromUtf8(kind.label), branches->currentText()), range,
           window.Grid()->GetRowCount() - 1, queryMs, totalMs, bareMs);
    ClientBaseline::TimeIntoFile(*w.db, "  the client, the same statement", {ChargeStatQueries::StaffSumStatement(request)});
    // The statement over the receipts that the summary replaced.
    QStringList sums;
    for (const QString &column : request.sumColumns)
        sums << QStringLiteral("sum(if(ispayed=1,%1,0))").arg(column);
    ClientBaseline::TimeIntoFile(*w.db, "  the client, the receipts' statement",
                                 {QStringLiteral("select section, %1, %2 from receipt where %3 and iscancel=0 and %4 "
                                                 "group by section, %1")
                                      .arg(request.staffColumn, sums.join(QLatin1Char(',')),
                                           StatsDayBounds("oper_time", range), request.branchCondition)});
}

// The day book's statements as they were before the covering key: every
// paid receipt's figures read through the paid key.
QStringList OldSectionStatements(const StatsRange &range)
{
    const QString visits = StatsDayBounds("start_patient", range);
    const QString paid = StatsDayBounds("oper_time", range) + QStringLiteral(" and iscancel=0 and ispayed=1");
    return {QStringLiteral("select section, bOrigin, count(*) as number from patlog where %1 group by section, bOrigin")
                .arg(visits),
            QStringLiteral("select section, count(*) as number from patient where start_patient>='%1' and "
                           "start_patient<='%2}' group by section")
                .arg(range.begin.toString(QStringLiteral("yyyyMMdd")), range.end.toString(QStringLiteral("yyyyMMdd"))),
            QStringLiteral("select section, sum(fee_fact) as fee_fact, sum(fee_need) as fee_need, sum(payBefore) as "
                           "payBefore from receipt where %1 group by section")
                .arg(paid),
            QStringLiteral("select section, sum(fee_fact) as sum from receipt where %1 and Client IN (select patient "
                           "from patlog where bOrigin=1 and %2) group by section")
                .arg(paid, visits)};
}

// Q8_STATS_ONLY unset: everything.
bool StatsChosen(const char *what)
{
    const QByteArray only = qgetenv("Q8_STATS_ONLY");
    return only.isEmpty() || only.split(',').contains(QByteArray(what));
}

bool StatsFiltered()
{
    return !qEnvironmentVariableIsEmpty("Q8_STATS_ONLY");
}

// Each statement alone through the module's recordset, then in the client.
void TimeSectionStatements(StatsWorld &w, const StatsRange &range)
{
    const ChargeStatQueries::TakingsStatements sql =
        ChargeStatQueries::TakingsByBranchStatements(range.begin, range.end);
    const std::pair<const char *, QString> statements[] = {{"takings", sql.takings},
                                                           {"first-visit takings", sql.firstVisitTakings},
                                                           {"visits", sql.visits},
                                                           {"new patients", sql.newPatients}};
    for (const auto &[name, statement] : statements) {
        CRecordsetLease rs(&CTestBus::BusSend);
        int rows = 0;
        const double ms = BenchDatabase::MedianMs(kStatsRepeats, [&] {
            rows = 0;
            if (Recordset::Query(rs.Get(), statement) > 0)
                for (; !rs->IsEOF(); rs->MoveNext())
                    ++rows;
        });
        std::printf("  %-20s %-5s %4d rows %8.1f ms\n", name, range.name, rows, ms);
        ClientBaseline::TimeIntoFile(*w.db, "    the client", {statement});
    }
}

void TimeSection(StatsWorld &w, const StatsRange &range)
{
    CDlgChargeSection window(*w.module);
    SetStatsDates(window, 1185, 1186, range);
    const double totalMs = BenchDatabase::MedianMs(kStatsRepeats, [&] { window.Run(); });
    CRecordsetLease rs(&CTestBus::BusSend);
    const double queryMs = BenchDatabase::MedianMs(kStatsRepeats, [&] { ChargeStatQueries::TakingsByBranch(&CTestBus::BusSend, rs.Get(), range.begin, range.end); });
    rs = CRecordsetLease();
    const double bareMs = BareMs(QStringLiteral("select section, sum(fee_fact) as s from receipt where %1 and "
                                                "iscancel=0 and ispayed=1 group by section")
                                     .arg(StatsDayBounds("oper_time", range)));
    Report(QStringLiteral("每日门店收费"), range, window.Grid()->GetRowCount() - 1, queryMs, totalMs, bareMs);
    const ChargeStatQueries::TakingsStatements sql =
        ChargeStatQueries::TakingsByBranchStatements(range.begin, range.end);
    ClientBaseline::TimeIntoFile(*w.db, "  the client, the same statements",
                                 {sql.takings, sql.firstVisitTakings, sql.visits, sql.newPatients});
    if (StatsFiltered())
        TimeSectionStatements(w, range);
    else
        ClientBaseline::TimeIntoFile(*w.db, "  the old statements", OldSectionStatements(range));
}

void TimePayment(StatsWorld &w, const StatsRange &range)
{
    CDlgPayment window(*w.module);
    SetStatsDates(window, 1185, 1186, range);
    const double totalMs = BenchDatabase::MedianMs(kStatsRepeats, [&] { window.Run(); });
    CRecordsetLease rs(&CTestBus::BusSend);
    const QList<PAY_METHOD> methods = w.module->Cache().GetPaymentMethods(false);
    const double queryMs =
        BenchDatabase::MedianMs(kStatsRepeats, [&] { ChargeStatQueries::SplitByPayment(rs.Get(), range.begin, range.end, QString(), methods); });
    rs = CRecordsetLease();
    const double bareMs = BareMs(QStringLiteral("select banknote, sum(fact_creditcard) as s from receipt where %1 and "
                                                "iscancel=0 and type<>3 and section='' group by banknote")
                                     .arg(StatsDayBounds("oper_time", range)));
    Report(QStringLiteral("缴费方式统计"), range, window.Grid()->GetRowCount() - 2, queryMs, totalMs, bareMs);
    QStringList sums;
    for (const char *column : {"fact_cash", "fact_card", "fact_creditcard", "fact_ybcard", "fact_gift"})
        sums << QStringLiteral("sum(if(ispayed=1,%1,0))").arg(QLatin1String(column));
    ClientBaseline::TimeIntoFile(*w.db, "  the client, the receipts' statement",
                                 {QStringLiteral("select %1, banknote, ybcardnote, giftnote from receipt where %2 and "
                                                 "iscancel=0 and type<>3 and section='' group by banknote, ybcardnote, "
                                                 "giftnote")
                                      .arg(sums.join(QLatin1Char(',')), StatsDayBounds("oper_time", range))});
    if (qstrcmp(range.name, "year") == 0)
        std::printf("  the year's %s: %s\n", qPrintable(window.Grid()->GetItemText(window.Grid()->GetRowCount() - 1, 0)),
                    qPrintable(window.Grid()->GetItemText(window.Grid()->GetRowCount() - 1, 2)));
}

void TimeAll(StatsWorld &w, const char *caption)
{
    std::printf("\n%s\n", caption);
    for (const StatsRange &range : kStatsRanges) {
        for (int kind = 0; kind < 3 && StatsChosen("fee"); ++kind)
            for (int branch : {0, 1})
                TimeFee(w, kind, branch, range);
        if (StatsChosen("section"))
            TimeSection(w, range);
        if (StatsChosen("payment"))
            TimePayment(w, range);
    }
}

} // namespace

static int MeasureChargeStatistics()
{
    // Left to the end of the process: the bus outlives main.
    auto &world = *new StatsWorld;
    if (!PrepareTheYear(world))
        return BenchDatabase::NoDatabase();
    TimeAll(world, "the tables as upgraded");
    // Room to try other statements on the filled year in the client.
    if (const int hold = qEnvironmentVariableIntValue("Q8_STATS_HOLD"); hold > 0) {
        std::printf("holding the year %d s: %s\n", hold, qPrintable(world.db->Name()));
        std::fflush(stdout);
        QThread::sleep(hold);
    }
    if (StatsFiltered() && !StatsChosen("rebuilt"))
        return 0;
    // As the upgrade step that makes the text columns VARCHAR leaves them:
    // the keys built sorted, where the fill's random ids left pages half full.
    if (!world.db->Exec(QStringLiteral("ALTER TABLE receipt FORCE")))
        return 1;
    TimeAll(world, "the receipts rebuilt, as the upgrade leaves them");
    // The visits' keys as their own VARCHAR step leaves them, built sorted:
    // the fill's random order left them half full, twice the pages to read.
    if (!world.db->Exec(QStringLiteral("ALTER TABLE patlog FORCE")))
        return 1;
    std::printf("\nthe visits rebuilt too, as their upgrade leaves them\n");
    for (const StatsRange &range : kStatsRanges)
        TimeSection(world, range);
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureChargeStatistics);
}
