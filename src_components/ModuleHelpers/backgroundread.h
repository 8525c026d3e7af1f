// A window's read that may wait for the database (a table another client
// holds, a server gone) runs on a worker thread, so the window and its
// timers stay alive; what it read is applied on the interface thread once
// no save's wait runs (CWaitGate). One read at a time: a poll that finds
// one still under way leaves it be. The owner's end waits for a read under
// way and drops its result.
//
//   if (!m_read.Busy())
//       m_read.Start([busSend, query] {
//           Rows rows = ReadRows(busSend, query);   // no widget here
//           return [this, rows] { Show(rows); };    // interface thread
//       });
#pragma once

#include <functional>
#include <memory>
#include <thread>

class QObject;

class CBackgroundRead {
public:
    using Apply = std::function<void()>;

    CBackgroundRead();
    ~CBackgroundRead();
    CBackgroundRead(const CBackgroundRead &) = delete;
    CBackgroundRead &operator=(const CBackgroundRead &) = delete;

    // False, starting nothing, while a read or its result is under way.
    bool Start(std::function<Apply()> read);
    bool Busy() const { return m_busy; }

private:
    void Deliver(Apply apply);

    std::unique_ptr<QObject> m_receiver;   // a result queued for it goes with it
    std::thread m_worker;
    bool m_busy = false;
};
