// See killeddesk.h.
#include "killeddesk.h"

#include "serverwait.h"
#include "testdatabase.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <signal.h>
#include <sys/types.h>

namespace {

constexpr char kJobVariable[] = "Q8_KILLED_DESK_JOB";
constexpr char kDatabaseVariable[] = "Q8_KILLED_DESK_DATABASE";
constexpr int kEndMs = 60000;
constexpr int kPollMs = 20;

} // namespace

QString CKilledDesk::Job()
{
    return qEnvironmentVariable(kJobVariable);
}

QString CKilledDesk::Database(const QString &own)
{
    return IsCopy() ? qEnvironmentVariable(kDatabaseVariable) : own;
}

CKilledDesk::CKilledDesk(const QString &job, const QString &database, const QString &test)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kJobVariable), job);
    environment.insert(QString::fromLatin1(kDatabaseVariable), database);
    // Its result file would overwrite the test's own.
    environment.remove(QStringLiteral("GTEST_OUTPUT"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Tests without a Qt application too.
    m_process.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                    {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
}

CKilledDesk::~CKilledDesk()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kEndMs);
    }
}

bool CKilledDesk::KillOnceWaiting(CTestDatabase &db, QProcess &desk, int ceilingSeconds, int kinds)
{
    if (!desk.waitForStarted(kEndMs))
        return false;
    const QDeadlineTimer ceiling(ceilingSeconds * 1000LL);
    bool waited = false;
    while (!(waited = !db.LockWaitingConnections(kinds).isEmpty()) && !ceiling.hasExpired())
        if (desk.waitForFinished(kPollMs))
            break;
    waited = waited && desk.state() == QProcess::Running;
    // Only the desk waits now: the test's own connections hold what it waits for.
    const QStringList waiting = waited ? db.LockWaitingConnections(kinds) : QStringList();
    ::kill(pid_t(desk.processId()), SIGKILL);
    desk.waitForFinished(kEndMs);
    // A dead client's idle sessions end with its sockets; one waiting for a
    // lock would run its statement once it got the lock.
    for (const QString &id : waiting)
        db.Exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    return waited && !waiting.isEmpty() && AwaitServer([&] {
               return db.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID IN (%1)")
                                   .arg(waiting.join(u','))) == QLatin1String("0");
           });
}

QString CKilledDesk::Output()
{
    return QString::fromUtf8(m_process.readAll());
}
