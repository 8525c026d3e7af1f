// A desk killed, the real program, while its login finishes another desk's
// patient deletion or worker replacement that was left after its first
// commit: the test holds a row one module's part needs, kills the desk once
// it waits for that row, and the next start finishes the work and tells it.
#include "q8run.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr int kLimitSeconds = 600;
const QString kSuccessor = QStringLiteral("WS");

// One patient with a receipt and a booking, and one worker who has left
// with a receipt and a booking he signed; the patient's deletion or the
// worker's replacement marked as its first commit marks it.
bool AddRows(CTestDatabase &db, const QString &n, bool deletion)
{
    return db.Exec(QStringLiteral("INSERT INTO patient (id, name, deleting) VALUES ('P%1', '删除者%1', %2)")
                       .arg(n, deletion ? QStringLiteral("1") : QStringLiteral("0")))
           && db.Exec(QStringLiteral("INSERT INTO worker (id, name, bActive, replacing) VALUES ('W%1', '离职者%1', 0, '%2')")
                          .arg(n, deletion ? QString() : kSuccessor))
           && db.Exec(QStringLiteral("INSERT INTO receipt (id, Client, Server) VALUES ('RP%1', 'P%1', ''), ('RW%1', '', 'W%1')").arg(n))
           && db.Exec(QStringLiteral("INSERT INTO booking (id, patient, doctor) VALUES ('BP%1', 'P%1', ''), ('BW%1', '', 'W%1')").arg(n));
}

// The patient's receipts, bookings and rows; the worker's receipt's and booking's signer, and his mark.
QString Left(CTestDatabase &db, const QString &n)
{
    return db.Value(QStringLiteral("SELECT CONCAT_WS('|', (SELECT COUNT(*) FROM receipt WHERE Client='P%1'), (SELECT COUNT(*) "
                                   "FROM booking WHERE patient='P%1'), (SELECT COUNT(*) FROM patient WHERE id='P%1'), "
                                   "(SELECT Server FROM receipt WHERE id='RW%1'), (SELECT doctor FROM booking WHERE id='BW%1'), "
                                   "(SELECT replacing FROM worker WHERE id='W%1'))")
                        .arg(n));
}

TEST(KilledLoginTest, ADeletionOrReplacementKilledMidwayIsFinishedByTheNextStart)
{
    CTestDatabase db(QStringLiteral("scenario_killed_login"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CQ8Run q8(db);
    ASSERT_EQ(q8.Error(), QString());
    const QString made = QStringLiteral("after-the-upgrade");
    const CQ8Run::Result first = q8.Run(made, kLimitSeconds);
    ASSERT_TRUE(first.Passed(made)) << first.Report(made, kLimitSeconds).toStdString();
    ASSERT_TRUE(db.Exec(QStringLiteral("INSERT INTO worker (id, name, bActive) VALUES ('%1', '接替者', 1)").arg(kSuccessor)))
        << db.LastError().toStdString();

    const QString W = QStringLiteral("W%1"), S = kSuccessor;
    const struct {
        const char *boundary;
        bool deletion;      // else the replacement
        const char *held;   // the row the test holds, of this case's rows
        QString killed;     // what the killed desk left
        QString after;      // what the next start leaves
    } cases[] = {
        // The patient's deletion goes module by module, the charges first.
        {"the patient marked, none of his rows gone", true, "SELECT id FROM receipt WHERE id='RP%1' FOR UPDATE",
         QStringLiteral("1|1|1|") + W + u'|' + W + u'|', QStringLiteral("0|0|0|") + W + u'|' + W + u'|'},
        {"the patient's charge rows gone, his bookings not", true, "SELECT id FROM booking WHERE id='BP%1' FOR UPDATE",
         QStringLiteral("0|1|1|") + W + u'|' + W + u'|', QStringLiteral("0|0|0|") + W + u'|' + W + u'|'},
        // The replacement goes module by module too, the charges first.
        {"the worker marked, nothing moved", false, "SELECT id FROM receipt WHERE id='RW%1' FOR UPDATE",
         QStringLiteral("1|1|1|") + W + u'|' + W + u'|' + S, QStringLiteral("1|1|1|") + S + u'|' + S + u'|'},
        {"the worker's receipts moved, his bookings not", false, "SELECT id FROM booking WHERE id='BW%1' FOR UPDATE",
         QStringLiteral("1|1|1|") + S + u'|' + W + u'|' + S, QStringLiteral("1|1|1|") + S + u'|' + S + u'|'},
    };
    int number = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.boundary);
        const QString n = QString::number(++number);
        ASSERT_TRUE(AddRows(db, n, c.deletion)) << db.LastError().toStdString();
        ASSERT_TRUE(db.Exec(QStringLiteral("START TRANSACTION")));
        ASSERT_TRUE(db.Exec(QString::fromUtf8(c.held).arg(n)));
        ASSERT_TRUE(q8.Start(QStringLiteral("killed-at-login")));
        // Only the held row's wait: the login's rebuild of the summaries may wait meanwhile for
        // the receipts' table, which the test's open transaction holds too.
        const bool killed = q8.KillOnceWaiting(db, kLimitSeconds, CTestDatabase::RowLock);
        const CQ8Run::Result stopped = q8.Wait(kLimitSeconds);
        ASSERT_TRUE(db.Exec(QStringLiteral("ROLLBACK")));
        ASSERT_TRUE(killed) << stopped.Report(QStringLiteral("killed-at-login"), kLimitSeconds).toStdString();
        EXPECT_EQ(Left(db, n).toStdString(), QString(c.killed).arg(n).toStdString()) << "killed at the wrong step";

        const QString after = c.deletion ? QStringLiteral("after-a-killed-deletion") : QStringLiteral("after-a-killed-replacement");
        const CQ8Run::Result next = q8.Run(after, kLimitSeconds);
        std::cout << next.output.toStdString() << std::flush;
        EXPECT_TRUE(next.Passed(after)) << next.Report(after, kLimitSeconds).toStdString();
        EXPECT_EQ(Left(db, n).toStdString(), QString(c.after).arg(n).toStdString());
    }
}

} // namespace
