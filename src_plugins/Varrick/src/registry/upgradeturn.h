// One table upgrade at a time per database: desks started together after a
// new release would otherwise run the same steps side by side, a row change
// twice, and take each other's marks for a killed run. The turn is a lock of
// the server, given back when its connection ends, so a desk that was killed
// frees it at once.
#pragma once

#include "namedlock.h"

#include <functional>

class CUpgradeTurn {
public:
    explicit CUpgradeTurn(IDbRecordset *recordset);

    // Waits while another desk runs an upgrade of this database; waiting is
    // called while it does (first before the wait). False when the server
    // did not answer: then nothing may run.
    bool Take(const std::function<void()> &waiting);

private:
    CNamedLock m_lock;
};
