// A desk's process killed exactly between two steps of an operation, with no
// hook in the program: the test runs the operation in a copy of itself (the
// same test again, told its job and the test's database by the environment),
// holds on its own connection a lock the next step needs, and once the copy
// is seen waiting for it kills the copy and ends its waiting sessions, as the
// server ends a dead client's, so the step that waited never runs. The test
// then lets go and starts again as the next desk would.
//
//   if (CKilledDesk::Job() == "rebuild") { summary.Rearm(lease.Get()); return; }   // the copy's part
//   db.Exec("SELECT GET_LOCK('the next step''s lock', 0)");
//   CKilledDesk desk("rebuild", db.Name());
//   ASSERT_TRUE(desk.KillOnceWaiting(db));
//   db.Exec("DO RELEASE_LOCK('the next step''s lock')");
#pragma once

#include "testdatabase.h"

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>


class CKilledDesk {
public:
    // The job of this process when it is a copy, "" in the test itself.
    static QString Job();
    // The test's database a copy works in, or own outside a copy.
    static QString Database(const QString &own);
    static bool IsCopy() { return !Job().isEmpty(); }

    // Starts the running test again in a copy of this program, as job on database.
    CKilledDesk(const QString &job, const QString &database) : CKilledDesk(job, database, RunningTest()) {}
    ~CKilledDesk();
    CKilledDesk(const CKilledDesk &) = delete;
    CKilledDesk &operator=(const CKilledDesk &) = delete;

    // Once the copy waits for a lock in db (of the kinds of CTestDatabase::LockKind
    // named, the one the test holds): SIGKILL, and its waiting sessions ended
    // and gone. False (and the copy killed) when it ended or never waited.
    bool KillOnceWaiting(CTestDatabase &db, int kinds = CTestDatabase::AnyLock)
    {
        return KillOnceWaiting(db, m_process, kCopySeconds, kinds);
    }
    // The same for any started desk's process (the real program's too, whose
    // start alone may take minutes on a busy machine), under a ceiling.
    static bool KillOnceWaiting(CTestDatabase &db, QProcess &desk, int ceilingSeconds, int kinds = CTestDatabase::AnyLock);
    // What the copy wrote, for a failure's message.
    QString Output();

private:
    // Inline: GoogleTest is the test program's own, never a second copy in this library.
    static QString RunningTest()
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        return QString::fromUtf8(test->test_suite_name()) + u'.' + QString::fromUtf8(test->name());
    }
    CKilledDesk(const QString &job, const QString &database, const QString &test);

    // A copy's start and steps up to its wait.
    static constexpr int kCopySeconds = 60;
    QProcess m_process;
};
