#include "lockwaitender.h"

#include "savewait.h"
#include "testdatabase.h"

namespace {
constexpr int kLockWaitTickMs = 50;
}

CLockWaitEnder::CLockWaitEnder(CTestDatabase &db, int endAfterMs)
{
    CSaveWait::SetDefaultTimes(100, endAfterMs / 2);
    QObject::connect(&m_timer, &QTimer::timeout, [this, &db, endAfterMs] {
        if (++m_ticks * kLockWaitTickMs >= endAfterMs)
            m_ended += db.EndLockWaits();
    });
    m_timer.start(kLockWaitTickMs);
}

CLockWaitEnder::~CLockWaitEnder()
{
    CSaveWait::SetDefaultTimes(CSaveWait::kShowAfterMs, CSaveWait::kBusyAfterMs);
}
