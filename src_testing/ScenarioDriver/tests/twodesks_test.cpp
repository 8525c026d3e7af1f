// Two workstations on one database, each Q8 in a network namespace of its
// own joined by a veth pair, messaging in broadcast mode: a patient
// registered at the first desk appears in the second desk's work list and
// quick search, and a visit record written for him at the first desk in the
// second desk's open record browser. Skipped where namespaces cannot be made, so that no
// broadcast ever reaches a real interface.
#include "databaserelay.h"
#include "netnamespaces.h"
#include "q8run.h"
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
constexpr int kLimitSeconds = 240;

TEST(TwoDesksTest, PatientRegisteredAtOneDeskAppearsAtTheOther)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "network namespaces need root; broadcast is never tried on the machine's own interfaces";
    NetNamespaces ns;
    if (const QString error = ns.create(); !error.isEmpty())
        GTEST_SKIP() << "cannot create network namespaces (" << error.toStdString() << ")";
    CDatabaseRelay relay(CTestDatabase::FixturePort());
    for (const QString &error : {relay.Start(), relay.AddNamespace(ns.first), relay.AddNamespace(ns.second)})
        if (!error.isEmpty())
            GTEST_SKIP() << "cannot reach the test server from the namespaces (" << error.toStdString() << ")";

    CTestDatabase db(QStringLiteral("scenario_two_desks"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    QTemporaryDir meet;
    CQ8Run first(db, kBroadcastMode), second(db, kBroadcastMode);
    ASSERT_EQ(first.Error(), QString());
    ASSERT_EQ(second.Error(), QString());
    const QList<QPair<QString, QString>> meeting {{QStringLiteral("Q8_SCENARIO_MEET"), meet.path()}};

    // The second desk first: it makes the tables and is logged in before
    // the first desk registers anybody.
    ASSERT_TRUE(second.Start(QStringLiteral("second-desk"), ns.second, meeting));
    const QString ready = QDir(meet.path()).filePath(QStringLiteral("ready"));
    QDeadlineTimer deadline(120 * 1000);
    while (!QFileInfo::exists(ready) && !deadline.hasExpired())
        QThread::msleep(200);
    const bool secondReady = QFileInfo::exists(ready);
    const bool firstStarted = secondReady && first.Start(QStringLiteral("first-desk"), ns.first, meeting);

    const CQ8Run::Result firstResult = firstStarted ? first.Wait(kLimitSeconds) : CQ8Run::Result();
    const CQ8Run::Result secondResult = second.Wait(kLimitSeconds);
    std::cout << firstResult.output.toStdString() << secondResult.output.toStdString() << std::flush;
    ASSERT_TRUE(secondReady) << secondResult.Report(QStringLiteral("second-desk"), kLimitSeconds).toStdString();
    EXPECT_TRUE(firstResult.Passed(QStringLiteral("first-desk")))
        << firstResult.Report(QStringLiteral("first-desk"), kLimitSeconds).toStdString();
    EXPECT_TRUE(secondResult.Passed(QStringLiteral("second-desk")))
        << secondResult.Report(QStringLiteral("second-desk"), kLimitSeconds).toStdString();
    EXPECT_EQ(db.Value(QStringLiteral("SELECT COUNT(*) FROM patient")), QStringLiteral("1"));
    EXPECT_EQ(db.Rows(QStringLiteral("SELECT p.name, t.ZS FROM treatment t JOIN patient p ON p.id = t.patient")),
              QList<QStringList>({{QStringLiteral("王小明"), QStringLiteral("右上前牙折断一天")}}));
}

} // namespace
