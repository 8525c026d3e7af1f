// One table upgrade at a time per database: desks started together after a
// new release would otherwise run the same steps side by side, a row change
// twice, and take each other's marks for a killed run. The turn is a lock of
// the server, given back when its connection ends, so a desk that was killed
// frees it at once.
//
// The steps run on the modules' own connections, so the lock alone does not
// say that the last holder's statements ended: the holder lists its
// connections in table parameter, and a desk that takes the turn waits while
// a listed connection is still there and the list stands. A holder whose own
// session the server ended (a KILL, a time-out) finds out at its next step,
// ends its upgrade and takes its list away.
#pragma once

#include "namedlock.h"

#include <QSet>

#include <functional>

class CUpgradeTurn {
public:
    explicit CUpgradeTurn(IDbRecordset *recordset);
    ~CUpgradeTurn();

    // Waits while another desk runs an upgrade of this database, or its
    // statements still run; waiting is called while it does (first before
    // the wait). False when the server did not answer: then nothing may run.
    bool Take(const std::function<void()> &waiting);
    // False once this desk's session holding the turn was ended by the
    // server: the desk's upgrade then stops.
    bool StillHeld();
    bool Lost() const { return m_lost; }
    // A connection the upgrade's statements run on, listed once.
    void NoteSession(IDbRecordset *recordset);

private:
    bool LastHolderStillRuns();
    void TakeListAway();

    IDbRecordset *m_recordset;
    CNamedLock m_lock;
    QSet<QString> m_sessions;
    bool m_held = false;
    bool m_lost = false;
};
