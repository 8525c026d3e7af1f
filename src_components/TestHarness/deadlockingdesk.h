// Another desk's transaction that deadlocks with a save: each holds a row the
// other wants, and the other desk has written more, so the server ends the
// save's transaction (error 1213) and lets the other desk commit.
//
//   CDeadlockingDesk other(db);
//   ASSERT_TRUE(other.IsReady());
//   ... in the save's first run, on its connection: other.Cross(rs) ...
//   EXPECT_TRUE(other.Committed());
#pragma once

#include "bus.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class CTestDatabase;

class CDeadlockingDesk {
public:
    // Makes its two tables and starts the other desk, which waits for Cross.
    explicit CDeadlockingDesk(CTestDatabase &db);
    ~CDeadlockingDesk();
    CDeadlockingDesk(const CDeadlockingDesk &) = delete;
    CDeadlockingDesk &operator=(const CDeadlockingDesk &) = delete;

    bool IsReady() const { return m_ready; }
    // On the save's connection inside its transaction: the first row, then,
    // once the other desk holds the second, the second; false when the server
    // refused it.
    bool Cross(IDbRecordset *rs);
    // Waits for the other desk: whether it committed both its changes.
    bool Committed();
    QString Error() const;

private:
    void MeetOtherSide();

    std::unique_ptr<CTestDatabase> m_other;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holding = 0;
    bool m_ready = false;
    bool m_committed = false;
};
