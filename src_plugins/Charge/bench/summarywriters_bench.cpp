// What the kept summaries cost their writers, on the year of a busy chain
// (chargeyear.h), each with the summaries' triggers and without them, beside
// the mariadb client running the same transactions on the same rows:
// - a desk's save (a receipt and three lines), its void (the receipt voided,
//   its counter-receipt written) and a refund (a receipt of type 3 and its line);
// - bulk changes (the year's first visits' patlog.favorit, a doctor's
//   month of receipts moved to another as a worker's replacement does), kept row by row
//   by the triggers and set-wise;
// - the transfer station's carry of a branch's day into the head office
//   (B2's last day as copies of new ids): a receipt and its lines a
//   transaction through the triggers, and the day in one transaction with
//   the summaries kept set-wise, as the station carries a run of receipts;
// - the first login after a restore: every summary marked, then rearmed as
//   the login does, while a second connection saves receipts as a desk does
//   (how many saves failed, the longest one), and the same login armed.
// The load (uptime) is printed at the start and the end. Q8_WRITERS_ONLY
// names the parts to run (desk, carry, bulk, login); unset, all of them.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/SummaryWritersBench
#include "benchdatabase.h"
#include "chainyeartriggers.h"
#include "chargeyear.h"
#include "clientbaseline.h"

#include "chargetables.h"
#include "dayitems.h"
#include "syncrowcopy.h"
#include "tablerecord.h"
#include "dayreceipts.h"
#include "dayrepaid.h"
#include "keptsummarybulk.h"
#include "summaryrearm.h"
#include "transactionguard.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kDeskRepeats = 40;

void PrintLoad(const char *when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load %s: %s", when, load.readAll().constData());
}

const KeptSummary::Definition *const kCharges[] = {&DayItems::Summary(), &DayRepaid::Summary(),
                                                   &DayItems::Staff::Summary(), &DayRepaid::Staff::Summary(),
                                                   &DayReceipts::Summary()};

// One desk's work as the rows it writes; tag keeps the ids of a run apart.
QString ReceiptRow(const QString &id, int type, int sign, int cancelled, const QString &original = QString())
{
    return QStringLiteral("INSERT INTO receipt(id,fid,Client,Server,Business,Receiver,section,date,oper_time,type,"
                          "ispayed,iscancel,original,fee_total,fee_need,payBefore,fee_fact,fact_cash) VALUES('%1','%1',"
                          "'P17','D03','N04','C05','B2','20261231','2026-12-31 10:00:00',%2,1,%3,'%5',%4*300,%4*300,0,"
                          "%4*300,%4*300)")
        .arg(id)
        .arg(type)
        .arg(cancelled)
        .arg(sign)
        .arg(original);
}

QString LineRow(const QString &receipt, int line, int sign)
{
    return QStringLiteral("INSERT INTO detail(id,receipt,category,name,unit,price,quantity,fee,discount_fee,fact_pay,"
                          "section,inputdate) VALUES('%1L%2','%1',%2,'项目%2','次',100,%3,%3*100,%3*100,%3*100,'B2',"
                          "'2026-12-31 10:00:00')")
        .arg(receipt)
        .arg(line)
        .arg(sign);
}

QStringList Save(const QString &id)
{
    return {ReceiptRow(id, 0, 1, 0), LineRow(id, 1, 1), LineRow(id, 2, 1), LineRow(id, 3, 1)};
}

QStringList Void(const QString &id)
{
    return {QStringLiteral("UPDATE receipt SET iscancel=1 WHERE id='%1'").arg(id),
            ReceiptRow(QLatin1Char('V') + id, 0, -1, 1, id)};
}

QStringList Refund(const QString &id)
{
    return {ReceiptRow(QLatin1Char('F') + id, 3, -1, 0), LineRow(QLatin1Char('F') + id, 1, -1)};
}

using Work = QStringList (*)(const QString &);
struct DeskWork {
    const char *name;
    Work work;
};
const DeskWork kDeskWork[] = {{"save", &Save}, {"void", &Void}, {"refund", &Refund}};

// The median of a desk's transactions through Q8's own connection, and the
// client's time a transaction for the same statements.
void TimeDesk(CTestDatabase &db, const char *with, const QString &tag)
{
    CRecordsetLease lease(&CTestBus::BusSend);
    for (const DeskWork &desk : kDeskWork) {
        int n = 0;
        const double ms = BenchDatabase::MedianMs(kDeskRepeats, [&] {
            CTransactionGuard::RunAll(lease.Get(), desk.work(QStringLiteral("W%1Q%2").arg(tag).arg(n++)));
        });
        QStringList script;
        for (int i = 0; i < kDeskRepeats; ++i)
            script << QStringLiteral("START TRANSACTION") << desk.work(QStringLiteral("W%1M%2").arg(tag).arg(i))
                   << QStringLiteral("COMMIT");
        const ClientBaseline::ClientRun client = ClientBaseline::RunIntoFile(db, script);
        std::printf("desk %-6s %-16s Q8 %7.2f ms   mariadb client %7.2f ms a transaction%s\n", desk.name, with, ms,
                    client.ms / kDeskRepeats, client.ran ? "" : " FAILED");
    }
}

// A bulk change in one transaction, kept by the triggers row by row or
// set-wise (keptsummarybulk.h) when summaries are given, and by the client.
void TimeBulk(CTestDatabase &db, const char *name, const char *with, const QString &change,
              std::initializer_list<const KeptSummary::Definition *> setWise, const QString &rows)
{
    CRecordsetLease lease(&CTestBus::BusSend);
    QElapsedTimer timer;
    timer.start();
    const bool changed = CTransactionGuard::Run(lease.Get(), [&] {
        if (setWise.size() == 0)
            return Recordset::Execute(lease.Get(), change);
        CKeptSummaryBulk kept(lease.Get(), setWise, rows);
        return kept.Begin() && Recordset::Execute(lease.Get(), change) && kept.Finish();
    });
    const double ms = timer.nsecsElapsed() / 1e6;
    const ClientBaseline::ClientRun client = ClientBaseline::RunIntoFile(db, {change});
    std::printf("%-28s %-16s Q8 %9.1f ms%s   mariadb client %9.1f ms%s\n", name, with, ms,
                changed ? "" : " FAILED", client.ms, client.ran ? "" : " FAILED");
}

// The year's first visits asked for a doctor other than the one they had
// (and back, the next time); a doctor's month of receipts moved to another.
void TimeBulks(CTestDatabase &db, const char *with, bool setWise)
{
    const QString visits = QStringLiteral("r.bOrigin=1 AND r.start_patient>='2026-01-01'");
    TimeBulk(db, "visits' bulk change", with,
             QStringLiteral("UPDATE patlog r SET favorit=IF(favorit=doctor,'',doctor) WHERE ") + visits,
             setWise ? std::initializer_list<const KeptSummary::Definition *>{&DayVisits::Summary()}
                     : std::initializer_list<const KeptSummary::Definition *>{},
             visits);
    // A month: a doctor's year through the triggers outlasts the connection's read time-out.
    const QString doctors = QStringLiteral("r.Server IN ('D03','D39') AND r.oper_time>='2026-12-01'");
    TimeBulk(db, "a doctor's receipts moved", with, QStringLiteral("UPDATE receipt r SET Server=IF(Server='D03','D39','D03') WHERE ") + doctors,
             setWise ? std::initializer_list<const KeptSummary::Definition *>{kCharges[0], kCharges[1], kCharges[2],
                                                                               kCharges[3], kCharges[4]}
                     : std::initializer_list<const KeptSummary::Definition *>{},
             doctors);
}

// Rows read renamed as copies: their ids, and the link to their receipt, given a prefix.
void Renamed(SyncRowCopy::Rows &rows, const QString &prefix, const QStringList &columns)
{
    for (const QString &column : columns) {
        const qsizetype at = rows.columns.indexOf(column);
        for (QList<SyncRowCopy::Value> &row : rows.values)
            if (at >= 0 && row[at])
                row[at] = prefix + *row[at];
    }
}

// B2's last day written as the station writes a branch's carried receipts at the head office.
void TimeCarry(const char *with, const QString &prefix, bool setWise)
{
    static const std::vector<TABLE_DESC *> descs = NewChargeTableDescs();
    const TABLE_DESC &receipts = *descs.front();
    CRecordsetLease lease(&CTestBus::BusSend);
    std::optional<SyncRowCopy::Rows> rows = SyncRowCopy::Read(
        lease.Get(), *receipts.record, QStringLiteral("section='B2' AND oper_time LIKE '2026-12-30%' AND id LIKE 'R%'"));
    std::optional<SyncRowCopy::Rows> lines = rows ? SyncRowCopy::ReadDetails(lease.Get(), receipts, *rows) : std::nullopt;
    if (!rows || !lines) {
        std::printf("the station's carry %s: the day could not be read\n", with);
        return;
    }
    Renamed(*rows, prefix, {QStringLiteral("id"), QStringLiteral("fid")});
    Renamed(*lines, prefix, {QStringLiteral("id"), QStringLiteral("receipt")});
    const SyncRowCopy::Sections sections = SyncRowCopy::Sections::Fixed(QStringLiteral("B2"));
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = 0; i < rows->values.size(); ++i) {
        SyncRowCopy::Rows one = *rows;
        one.values = {rows->values[i]};
        SyncRowCopy::Rows itsLines = *lines;
        const qsizetype link = lines->columns.indexOf(QStringLiteral("receipt"));
        itsLines.values.removeIf([&](const QList<SyncRowCopy::Value> &line) {
            return line[link] != one.values.front()[one.columns.indexOf(QStringLiteral("id"))];
        });
        failed += SyncRowCopy::WriteWithDetails(lease.Get(), one, itsLines, sections) ? 0 : 1;
    }
    std::printf("the station's carry of a day %-16s %lld receipts, %lld lines in %.1f ms%s (a receipt a transaction)\n",
                with, static_cast<long long>(rows->values.size()), static_cast<long long>(lines->values.size()),
                timer.nsecsElapsed() / 1e6, failed ? " (some FAILED)" : "");
    if (!setWise)
        return;
    Renamed(*rows, QStringLiteral("S"), {QStringLiteral("id"), QStringLiteral("fid")});
    Renamed(*lines, QStringLiteral("S"), {QStringLiteral("id"), QStringLiteral("receipt")});
    timer.restart();
    const bool written = SyncRowCopy::WriteWithDetailsSetWise(lease.Get(), *rows, *lines, sections, *receipts.keptSummaries);
    std::printf("the station's carry of a day %-16s %lld receipts, %lld lines in %.1f ms%s (the day a transaction, set-wise)\n",
                with, static_cast<long long>(rows->values.size()), static_cast<long long>(lines->values.size()),
                timer.nsecsElapsed() / 1e6, written ? "" : " FAILED");
}

// A second connection saving receipts as a desk does until told to stop.
class CSavingDesk {
public:
    CSavingDesk()
        : m_thread([this] { SaveUntilStopped(); })
    {
        while (m_saves == 0 && m_failures == 0)
            std::this_thread::yield();
    }
    ~CSavingDesk() { Stop(); }
    CSavingDesk(const CSavingDesk &) = delete;
    CSavingDesk &operator=(const CSavingDesk &) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void Print(const char *during) const
    {
        std::printf("  a second desk during %s: %d saves, %d failed (first error %u), longest %.1f ms\n", during, m_saves.load(),
                    m_failures.load(), m_firstError.load(),
                    m_longestMs);
    }

private:
    void SaveUntilStopped()
    {
        CRecordsetLease lease(&CTestBus::BusSend);
        for (int i = 0; !m_stop && lease; ++i) {
            QElapsedTimer timer;
            timer.start();
            CTransactionGuard transaction(lease.Get());
            bool saved = transaction.IsOpen();
            for (const QString &sql : Save(QStringLiteral("WL%1").arg(i)))
                saved = saved && Recordset::Execute(lease.Get(), sql);
            saved = saved && transaction.Commit();
            m_longestMs = std::max(m_longestMs, timer.nsecsElapsed() / 1e6);
            if (saved) {
                ++m_saves;
            } else {
                if (m_firstError == 0)
                    m_firstError = lease.Get()->LastErrorNumber();
                ++m_failures;
            }
        }
    }

    std::atomic<bool> m_stop = false;
    std::atomic<int> m_saves = 0;
    std::atomic<int> m_failures = 0;
    double m_longestMs = 0;
    std::atomic<uint32_t> m_firstError = 0;
    std::thread m_thread;
};

// Every summary rearmed as the charge, patients' and appointments' logins do:
// the login's own time, then the rebuild's on its worker.
double RearmAll(const std::vector<const KeptSummary::Definition *> &summaries)
{
    CSummaryRearm rearm(&CTestBus::BusSend, "SummaryWritersBench");
    QElapsedTimer timer;
    timer.start();
    rearm.AtLogin(summaries);
    std::printf("  the login returned after %.1f ms\n", timer.nsecsElapsed() / 1e6);
    const QStringList failed = rearm.Wait();
    if (!failed.isEmpty())
        std::printf("  not rebuilt: %s\n", qPrintable(failed.join(QLatin1Char(','))));
    return timer.nsecsElapsed() / 1e6;
}

void TimeLoginAfterRestore(CTestDatabase &db)
{
    std::vector<const KeptSummary::Definition *> summaries(std::begin(kCharges), std::end(kCharges));
    summaries.push_back(&DayVisits::Summary());
    {
        CRecordsetLease lease(&CTestBus::BusSend);
        for (const KeptSummary::Definition *summary : summaries)
            summary->Mark(lease.Get());
    }
    std::printf("the first login after a restore (every summary marked):\n");
    CSavingDesk desk;
    const double ms = RearmAll(summaries);
    desk.Stop();
    std::printf("  the rebuild on its worker, whole %.1f ms\n", ms);
    desk.Print("the rebuild");
    std::printf("the same login armed: %.1f ms\n", RearmAll(summaries));
    for (const KeptSummary::Definition *summary : summaries) {
        const QString differing = db.Value(QStringLiteral("SELECT COUNT(*) FROM (%1) r").arg(summary->RebuiltRows()))
                                  != db.Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(summary->table))
                                      ? QStringLiteral(" (rows differ from the rebuild)")
                                      : QString();
        if (!differing.isEmpty())
            std::printf("  %s%s\n", summary->table, qPrintable(differing));
    }
}

// Q8_WRITERS_ONLY unset: every part.
bool WritersChosen(const char *part)
{
    const QByteArray only = qgetenv("Q8_WRITERS_ONLY");
    return only.isEmpty() || only.split(',').contains(QByteArray(part));
}

int MeasureSummaryWriters()
{
    PrintLoad("at the start");
    auto &world = *new ChargeYear::World;
    if (!world.Prepare(QStringLiteral("q8_bench_summarywriters")))
        return 1;
    CTestDatabase &db = *world.db;
    PrintLoad("after the fill");
    if (WritersChosen("desk"))
        TimeDesk(db, "with summaries", QStringLiteral("T"));
    if (WritersChosen("carry"))
        TimeCarry("with summaries", QStringLiteral("XT"), true);
    if (WritersChosen("bulk")) {
        TimeBulks(db, "row by row", false);
        TimeBulks(db, "set-wise", true);
    }
    const QList<ChainYearTriggers::Trigger> triggers = ChainYearTriggers::Read(db);
    if (!ChainYearTriggers::TakeOff(db, triggers))
        return 1;
    if (WritersChosen("desk"))
        TimeDesk(db, "without", QStringLiteral("N"));
    if (WritersChosen("carry"))
        TimeCarry("without", QStringLiteral("XN"), false);
    if (WritersChosen("bulk"))
        TimeBulks(db, "without", false);
    if (WritersChosen("login")) {
        PrintLoad("before the login");
        TimeLoginAfterRestore(db);
    }
    PrintLoad("at the end");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureSummaryWriters);
}
