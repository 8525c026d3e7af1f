/*
 * Plays two scenarios against each other on two desks and turns the outcome into gtest failures.
 * Run sets up the namespaces and the database relay, or records why it cannot, and hands two
 * prepared desks to Play. Play starts the second desk, waits for its ready file, then starts the
 * first and collects both results. ServeFromHeadOffice only fills the two hooks that Play calls on
 * the way.
 */
#include "twodesks.h"

#include "databaserelay.h"
#include "netnamespaces.h"
#include "testdatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

namespace {

constexpr int kBroadcastMode = 3;

// The empty tables of `from` made in `to`.
bool CopyTables(CTestDatabase &from, CTestDatabase &to)
{
    const QList<QStringList> tables =
        from.Rows(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = '%1' "
                                 "AND table_type = 'BASE TABLE'").arg(from.Name()));
    for (const QStringList &table : tables) {
        // LIKE takes over columns and indexes but no rows. The source is named with its database,
        // so both must be on one server; a table already in the target stops the copy.
        if (!to.Exec(QStringLiteral("CREATE TABLE `%1` LIKE `%2`.`%1`").arg(table.value(0), from.Name())))
            return false;
    }
    // A source that lists no tables counts as a failure, not as an empty copy.
    return !tables.isEmpty();
}

} // namespace

// True means the desks were played, not that they passed: failures reach gtest from Play. Each
// false return sets m_skip first.
bool CTwoDesks::Run(CTestDatabase &db, const QString &firstScenario, const QString &secondScenario)
{
    if (geteuid() != 0) {
        m_skip = QStringLiteral("network namespaces need root; broadcast is never tried on the machine's own interfaces");
        return false;
    }
    NetNamespaces ns;
    if (const QString error = ns.create(); !error.isEmpty()) {
        m_skip = QStringLiteral("cannot create network namespaces (%1)").arg(error);
        return false;
    }
    CDatabaseRelay relay(CTestDatabase::FixturePort());
    for (const QString &error : {relay.Start(), relay.AddNamespace(ns.first), relay.AddNamespace(ns.second)}) {
        if (!error.isEmpty()) {
            m_skip = QStringLiteral("cannot reach the test server from the namespaces (%1)").arg(error);
            return false;
        }
    }

    // Declared after ns and relay, so the desks are destroyed before the relay and the namespaces
    // they run in.
    CQ8Run first(db, kBroadcastMode), second(db, kBroadcastMode);
    EXPECT_EQ(first.Error(), QString());
    EXPECT_EQ(second.Error(), QString());
    Play(first, ns.first, firstScenario, second, ns.second, secondScenario);
    return true;
}

void CTwoDesks::Play(CQ8Run &first, const QString &firstNamespace, const QString &firstScenario, CQ8Run &second,
                     const QString &secondNamespace, const QString &secondScenario)
{
    QTemporaryDir meet;
    const QList<QPair<QString, QString>> meeting {{QStringLiteral("Q8_SCENARIO_MEET"), meet.path()}};

    if (prepareSecond && !prepareSecond(second)) {
        ADD_FAILURE() << "cannot prepare the second desk";
        return;
    }
    if (!second.Start(secondScenario, secondNamespace, meeting)) {
        ADD_FAILURE() << "cannot start the second desk";
        return;
    }
    const QString ready = QDir(meet.path()).filePath(QStringLiteral("ready"));
    // Its start makes the tables and logs in: minutes on a busy machine.
    QDeadlineTimer deadline(360 * 1000);
    while (!QFileInfo::exists(ready) && !deadline.hasExpired())
        QThread::msleep(200);
    // Looked up again because the loop may also end by its deadline; from here on it also says
    // whether the first desk may start.
    bool readyHere = QFileInfo::exists(ready);
    if (readyHere && secondReady && !secondReady()) {
        ADD_FAILURE() << "the test's own preparation after the second desk's start failed";
        readyHere = false;
    }
    const bool firstStarted = readyHere && first.Start(firstScenario, firstNamespace, meeting);

    const CQ8Run::Result firstResult = firstStarted ? first.Wait(kLimitSeconds) : CQ8Run::Result();
    // Waited for even when the first desk never started, so that its output and step can be
    // reported.
    const CQ8Run::Result secondResult = second.Wait(kLimitSeconds);
    std::cout << firstResult.output.toStdString() << secondResult.output.toStdString() << std::flush;
    EXPECT_TRUE(QFileInfo::exists(ready)) << secondResult.Report(secondScenario, kLimitSeconds).toStdString();
    if (readyHere) {
        EXPECT_TRUE(firstResult.Passed(firstScenario)) << firstResult.Report(firstScenario, kLimitSeconds).toStdString();
    }
    EXPECT_TRUE(secondResult.Passed(secondScenario)) << secondResult.Report(secondScenario, kLimitSeconds).toStdString();
}

// Nothing is done here until Play calls the hooks. They hold references to branch and head, so
// both databases must outlive the run; headData is copied, and is called only once the tables are
// there.
void CTwoDesks::ServeFromHeadOffice(CTestDatabase &branch, CTestDatabase &head, std::function<bool()> headData)
{
    prepareSecond = [&head](CQ8Run &station) {
        return station.SetConfigValues(QStringLiteral("Ralliste"), {{QStringLiteral("bTransfer"), QStringLiteral("true")}})
               && station.SetConfigValues(QStringLiteral("Ralliste/HeadOffice"), head.ConnectionValues());
    };
    secondReady = [&branch, &head, headData] { return CopyTables(branch, head) && headData(); };
}
