// See deadlockingdesk.h.
#include "deadlockingdesk.h"

#include "testdatabase.h"

CDeadlockingDesk::CDeadlockingDesk(CTestDatabase &db)
{
    m_ready = db.Exec("CREATE TABLE deadlock_pair(id int NOT NULL PRIMARY KEY, n int NOT NULL)ENGINE=InnoDB")
              && db.Exec("INSERT INTO deadlock_pair VALUES(1,0),(2,0)")
              && db.Exec("CREATE TABLE deadlock_bulk(id int NOT NULL PRIMARY KEY)ENGINE=InnoDB");
    if (!m_ready)
        return;
    // A connection of its own, opened before the thread that uses it starts.
    m_other = std::make_unique<CTestDatabase>(db.Name(), true);
    m_thread = std::thread([this] {
        // The rows written make this the heavier transaction, which the server keeps.
        bool stored = m_other->Exec("START TRANSACTION")
                      && m_other->Exec("INSERT INTO deadlock_bulk WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL "
                                       "SELECT i+1 FROM s WHERE i<300) SELECT i FROM s")
                      && m_other->Exec("UPDATE deadlock_pair SET n=n+10 WHERE id=2");
        // Met even when a statement above failed, or Cross would wait for ever.
        MeetOtherSide();
        // Waits for row 1, which Cross holds, while Cross goes on to ask for row 2, held here.
        stored = stored && m_other->Exec("UPDATE deadlock_pair SET n=n+10 WHERE id=1") && m_other->Exec("COMMIT");
        m_committed = stored;
    });
}

CDeadlockingDesk::~CDeadlockingDesk()
{
    // Destroying a thread that was not joined would end the program.
    Committed();
}

// Each side counts itself and waits until both have: the first sleeps at 1, the second makes it 2
// and wakes it. The count never goes back, so one object serves one deadlock.
void CDeadlockingDesk::MeetOtherSide()
{
    std::unique_lock lock(m_mutex);
    ++m_holding;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_holding >= 2; });
}

bool CDeadlockingDesk::Cross(IDbRecordset *rs)
{
    // When refused, it returns without meeting the other side, which then waits until Committed
    // releases it.
    if (!rs->Execute("UPDATE deadlock_pair SET n=n+1 WHERE id=1"))
        return false;
    MeetOtherSide();
    return rs->Execute("UPDATE deadlock_pair SET n=n+1 WHERE id=2");
}

// Call it once the save's transaction has ended: while that still holds row 1, the other desk
// cannot finish and the join waits with it. A second call finds the thread joined and gives the
// same answer.
bool CDeadlockingDesk::Committed()
{
    if (m_thread.joinable()) {
        {
            // A save that never crossed lets the other desk go on alone.
            std::lock_guard lock(m_mutex);
            m_holding = 2;
            m_changed.notify_all();
        }
        m_thread.join();
    }
    // Read after the join, so the thread's last write is seen without the mutex.
    return m_committed;
}

QString CDeadlockingDesk::Error() const
{
    return m_other ? m_other->LastError() : QString();
}
