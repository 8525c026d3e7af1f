// See replacingdesk.h.
#include "replacingdesk.h"

#include "patientlock.h"
#include "testbus.h"
#include "testdatabase.h"

#include <atomic>
#include <thread>

struct CReplacingDesk::State {
    State(CTestDatabase &database, const QString &oldWorker, const QString &newWorker)
        : db(database)
        , oldId(oldWorker)
        , newId(newWorker)
    {
    }
    CTestDatabase &db;
    QString oldId;
    QString newId;
    std::thread thread;
    // Written by the other desk's thread while the log handler reads it, hence atomic.
    std::atomic<bool> marked{false};
    bool waitedForTheSave = false;
};

CReplacingDesk::CReplacingDesk(CTestBus &bus, CTestDatabase &db, const QString &oldId, const QString &newId)
    : m_state(std::make_shared<State>(db, oldId, newId))
{
    bus.AddHandler(PM_LOG_WRITE, [state = m_state](intptr_t, intptr_t) {
        // A thread already started stays joinable until MarkedAfterTheSave joins it, so further
        // log lines of the save start no second one.
        if (state->thread.joinable())
            return;
        state->thread = std::thread([state] {
            state->marked = MarkForSaves(&CTestBus::BusSend, "worker", state->oldId, "replacing", state->newId)
                            == SubjectMark::Marked;
        });
        // Holds the save inside its open transaction until a lock wait shows; a mark already made
        // by then means nothing held the worker's row.
        state->waitedForTheSave = state->db.AwaitLockWait() && !state->marked;
    });
}

CReplacingDesk::~CReplacingDesk()
{
    // Destroying a thread that is still joinable would end the program.
    MarkedAfterTheSave();
}

bool CReplacingDesk::MarkedAfterTheSave()
{
    // Call this after the save has ended: the thread may be waiting for a lock that the save
    // holds.
    if (m_state->thread.joinable())
        m_state->thread.join();
    return m_state->marked && m_state->waitedForTheSave;
}
