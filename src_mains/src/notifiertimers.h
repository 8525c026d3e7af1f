// The notifier's three window timers (appearing, waiting, disappearing) by
// id. Tests replace them with a clock of their own.
#pragma once

#include <QHash>

#include <functional>

class QTimer;

class CNotifierTimers {
public:
    using Tick = std::function<void(int id)>;

    CNotifierTimers() = default;
    virtual ~CNotifierTimers();
    CNotifierTimers(const CNotifierTimers &) = delete;
    CNotifierTimers &operator=(const CNotifierTimers &) = delete;

    void SetTick(Tick tick) { m_tick = std::move(tick); }

    // Starting a running timer starts it again with the new interval.
    virtual void Start(int id, int ms);
    virtual void Stop(int id);

protected:
    void Fire(int id) const
    {
        if (m_tick)
            m_tick(id);
    }

private:
    Tick m_tick;
    QHash<int, QTimer *> m_timers;
};
