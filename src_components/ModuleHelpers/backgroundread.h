// A window's read that may wait for the database (a table another client
// holds, a server gone) runs on a worker thread, so the window and its
// timers stay alive; what it read is applied on the interface thread once
// no save's wait runs (CWaitGate). One read at a time: a poll that finds
// one still under way leaves it be. The owner's end never waits for a read
// under way: the read is abandoned, its worker ends on its own and its
// result is dropped. So the read itself must not use the owner; what it
// returns may.
//
//   if (!m_read.Busy())
//       m_read.Start([busSend, query] {
//           Rows rows = ReadRows(busSend, query);   // no widget, no member here
//           return [this, rows] { Show(rows); };    // interface thread
//       });
#pragma once

#include <functional>
#include <memory>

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
    // Workers of every owner, abandoned ones among them, not yet ended.
    static int WorkersRunning();

private:
    // What a worker still under way shares with its owner: the owner, until
    // it goes. Read and written on the interface thread only.
    struct Link {
        CBackgroundRead *owner;
    };

    void Deliver(Apply apply);

    std::shared_ptr<Link> m_link;
    bool m_busy = false;
};
