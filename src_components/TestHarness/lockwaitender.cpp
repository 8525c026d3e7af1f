/*
 * Shortens the wait times of saves while a CLockWaitEnder lives and has a timer end blocked
 * statements through the test's database. The timer ticks only while the waiting save keeps
 * processing events on this thread. WhileHeld puts both inside a transaction that holds the lock.
 */
#include "lockwaitender.h"

#include "savewait.h"
#include "testdatabase.h"

#include <QApplication>
#include <QLabel>

namespace {
constexpr int kLockWaitTickMs = 50;
}

CLockWaitEnder::CLockWaitEnder(CTestDatabase &db, int endAfterMs)
{
    CSaveWait::SetDefaultTimes(100, endAfterMs / 2);
    QObject::connect(&m_timer, &QTimer::timeout, [this, &db, endAfterMs] {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<QLabel *>(widget) && widget->objectName() == QLatin1String("savingNotice"))
                m_noticeSeen = true;
        }
        // With the default 500 ms, tick 9 gives 450 and does nothing; tick 10 and each later one
        // end the waits again.
        if (++m_ticks * kLockWaitTickMs >= endAfterMs)
            m_ended += db.EndLockWaits();
    });
    m_timer.start(kLockWaitTickMs);
}

CLockWaitEnder::~CLockWaitEnder()
{
    CSaveWait::SetDefaultTimes(CSaveWait::kShowAfterMs, CSaveWait::kBusyAfterMs);
}

bool CLockWaitEnder::WhileHeld(CTestDatabase &db, const QString &lockSql, const std::function<void()> &act)
{
    if (lockSql.isEmpty()) {
        act();
        return true;
    }
    if (!db.Exec(QStringLiteral("START TRANSACTION")))
        return false;
    if (!db.Exec(lockSql)) {
        db.Exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    {
        // The inner scope brings the usual wait times back before the rollback frees the lock.
        const CLockWaitEnder ender(db);
        act();
    }
    return db.Exec(QStringLiteral("ROLLBACK"));
}
