// The keep-alive of the pool: a check thread that closes idle connections
// which no longer answer, every 100 minutes, and a monitor thread that starts
// it again 3 seconds after it ended. Both end at once on Stop (a logout or
// exit never waits out a pause); Join waits for them, so the module's code
// and the pool outlive them.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class CDbPool;

class CDbKeepAlive {
public:
    explicit CDbKeepAlive(CDbPool &pool);
    ~CDbKeepAlive();   // stops and joins
    CDbKeepAlive(const CDbKeepAlive &) = delete;
    CDbKeepAlive &operator=(const CDbKeepAlive &) = delete;

    // The check interval is sleeps x sleepMs; tests shorten it. Set it
    // before Start.
    void SetInterval(int sleeps, int sleepMs);
    void Start();
    void Stop();
    void Join();

private:
    void MonitorProc();
    void CheckProc();
    bool SleepUnlessStopped(int sleeps, int sleepMs);

    CDbPool &m_pool;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    int m_sleeps = 12000;
    int m_sleepMs = 500;
    std::thread m_monitor;
};
