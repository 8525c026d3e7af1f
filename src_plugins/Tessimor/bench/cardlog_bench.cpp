// "查看操作记录" over a year of 200,000 operations of 20,000 cards (the
// chain's year of ChainYear, every tenth a recharge): "全部"
// with "不限操作日期", and one month. For each: the rows shown, the time of
// the statement, of the holders' look-up, of filling the grid (the run less
// both) and of the whole run; beside them the plainest tool doing the same
// read: the statement run by the mariadb client into a file.
//   Q8_TEST_DB_SOCKET=/path/mysqld.sock Q8_TEST_DB_PORT_FILE=/path/port build/bench/CardLogBench
// The user who runs it must be the server's administrator on that socket (as
// on the private server of tools/database.sh).
#include "benchdatabase.h"
#include "chainyear.h"

#include "cardlog.h"
#include "cdlgquery.h"
#include "plancache.h"

#include "gridctrl.h"
#include "testbus.h"
#include "testdatabase.h"
#include "testfakes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QProcess>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kCardLogRepeats = 3;

// The receipts the consumptions name (R<n>, with only the number the log
// shows), one in a hundred gone.
const QStringList kCardLogReceipts = {
    QStringLiteral("create table receipt (id char(32) primary key, fid varchar(32) not null default '')"),
    QStringLiteral("insert into receipt(id,fid) select concat('R',seq),lpad(seq,8,'0') from seq_1_to_200000 where seq%100<>7"),
};

// The statement through the mariadb client, its rows written to a file.
double ClientMs(const QString &database, const QString &sql)
{
    QTemporaryFile out;
    if (!out.open())
        return -1;
    return BenchDatabase::MedianMs(kCardLogRepeats, [&] {
        QProcess client;
        client.setStandardOutputFile(out.fileName());
        client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"),
                                                 QStringLiteral("--socket=") + CTestDatabase::FixtureSocket(),
                                                 QStringLiteral("-u") + CTestDatabase::AdminUser(), QStringLiteral("-B"),
                                                 database, QStringLiteral("-e"), sql});
        client.waitForFinished(-1);
    });
}

void TimeCardLog(CPlanCache &cache, const QString &database, const char *name, bool anyDate)
{
    CDlgQuery dialog(&CTestBus::BusSend, cache, QString());
    dialog.findChild<QRadioButton *>(QString::fromLatin1(anyDate ? "radio2074" : "radio2073"))->setChecked(true);
    dialog.findChild<QDateEdit *>(QStringLiteral("date2047"))->setDate(QDate(2026, 6, 1));
    dialog.findChild<QDateEdit *>(QStringLiteral("date2056"))->setDate(QDate(2026, 6, 30));
    const double totalMs = BenchDatabase::MedianMs(kCardLogRepeats, [&] { dialog.Query(); });

    CardLog::Filter filter;
    filter.anyDate = anyDate;
    filter.from = QDate(2026, 6, 1);
    filter.to = QDate(2026, 6, 30);
    std::vector<CardLog::Row> rows;
    const double queryMs = BenchDatabase::MedianMs(kCardLogRepeats, [&] { CardLog::Query(&CTestBus::BusSend, filter, &rows); });
    QSet<QString> seen;
    for (const CardLog::Row &row : rows)
        seen.insert(row.cardId);
    const QStringList cardIds(seen.begin(), seen.end());
    const double holdersMs = BenchDatabase::MedianMs(kCardLogRepeats, [&] { CardLog::Holders(&CTestBus::BusSend, cardIds); });
    const double clientMs = ClientMs(database, CardLog::Statement(filter));
    std::printf("%-24s %7d rows  query %8.1f  holders %7.1f  grid %8.1f  total %8.1f ms  (mariadb client %8.1f ms)\n",
                name, dialog.Grid()->GetRowCount() - 2, queryMs, holdersMs, totalMs - queryMs - holdersMs, totalMs,
                clientMs);
}

} // namespace

static int MeasureCardLog()
{
    auto db = BenchDatabase::Open(QStringLiteral("q8_bench_cardlog"));
    if (!db)
        return BenchDatabase::NoDatabase();
    CTestBus &bus = CTestBus::Instance();
    if (!ChainYear::LoadOwners(ChainYear::Cards))
        return 1;
    // Left to the end of the process: the bus outlives main.
    auto *fakes = new CTestFakes;
    fakes->holdsEveryRight = true;
    fakes->staffNamePrefix = QStringLiteral("员工");
    fakes->Install(bus);
    bus.AddHandler(PM_PATIENT_GET_NAME, [](intptr_t a, intptr_t b) {
        *BusArgB<PM_PATIENT_GET_NAME>(b) = QStringLiteral("患者") + QString::fromUtf8(BusArgA<PM_PATIENT_GET_NAME>(a));
    });
    bus.AddHandler(PM_HOST_NOW, [](intptr_t a, intptr_t) {
        *BusArgA<PM_HOST_NOW>(a) = QDateTime(QDate(2026, 12, 31), QTime(18, 0));
    });
    bus.RunHostInit();
    QElapsedTimer timer;
    timer.start();
    if (!ChainYear::Fill(*db, ChainYear::Cards)
        || !BenchDatabase::Fill(*db, [](IDbRecordset *, const char *) {}, {}, kCardLogReceipts))
        return 1;
    std::printf("the year filled in %.1f s\n", timer.elapsed() / 1000.0);
    auto *cache = new CPlanCache(&CTestBus::BusSend);
    TimeCardLog(*cache, db->Name(), "全部, 不限操作日期", true);
    TimeCardLog(*cache, db->Name(), "全部, 2026-06", false);
    return 0;
}

int main(int argc, char **argv)
{
    return BenchDatabase::Run(argc, argv, &MeasureCardLog);
}
