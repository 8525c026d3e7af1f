// The monitor owns the check thread: it starts it, waits for it to end, and
// unless the module is stopping starts a new one after a pause.
#include "dbkeepalive.h"

#include "dbpool.h"

#include "trace.h"

#include <chrono>
#include <system_error>

namespace {
constexpr int kRestartSleeps = 30;
constexpr int kRestartSleepMs = 100;
} // namespace

CDbKeepAlive::CDbKeepAlive(CDbPool &pool)
    : m_pool(pool)
{
}

CDbKeepAlive::~CDbKeepAlive()
{
    // Stop comes first: Join alone would wait on a monitor that keeps restarting its check.
    Stop();
    Join();
}

void CDbKeepAlive::SetInterval(int sleeps, int sleepMs)
{
    // Written without the mutex, so the values must be in place before Start creates the threads
    // that read them.
    m_sleeps = sleeps;
    m_sleepMs = sleepMs;
}

void CDbKeepAlive::Start()
{
    {
        const std::lock_guard lock(m_mutex);
        // Cleared before the thread exists; a flag left from an earlier Stop would end the new
        // check at once.
        m_stop = false;
    }
    m_monitor = std::thread(&CDbKeepAlive::MonitorProc, this);
}

void CDbKeepAlive::Join()
{
    if (m_monitor.joinable())
        m_monitor.join();
}

void CDbKeepAlive::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
}

bool CDbKeepAlive::SleepUnlessStopped(int sleeps, int sleepMs)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the flag, so a stop gives false, even one set before the wait. 12000 x 500
    // gives 6,000,000 ms, 100 minutes.
    return !m_stopped.wait_for(lock, std::chrono::milliseconds(static_cast<long long>(sleeps) * sleepMs), [this] { return m_stop; });
}

void CDbKeepAlive::MonitorProc()
{
    do {
        std::thread check;
        try {
            check = std::thread(&CDbKeepAlive::CheckProc, this);
        } catch (const std::system_error &) {
            Trace("_DB_: AfxBeginThread CheckProc Failed!");
            return;
        }
        try {
            // Blocks as long as the check runs, so the 30 x 100 ms pause begins only after its
            // end.
            check.join();
        } catch (const std::system_error &error) {
            Trace("TOLVLINK.NetWorking: Wait For pThread failed with error %d", error.code().value());
            check.detach();
            return;
        }
    } while (SleepUnlessStopped(kRestartSleeps, kRestartSleepMs));
}

void CDbKeepAlive::CheckProc()
{
    // Sleeps first, so the first check comes a full interval after the start; a stop during
    // DropDeadIdle is noticed once that returns.
    while (SleepUnlessStopped(m_sleeps, m_sleepMs))
        m_pool.DropDeadIdle();
}
