// The stock module's named lock: stock sheets and prescriptions that use the
// prescriber's own store are saved one at a time, so a sheet number or a
// holding checked under it cannot change before the commit. It is always
// taken before any row lock, and given back when the object goes.
#pragma once

#include "bus.h"
#include "namedlock.h"

class CStoreSaveLock {
public:
    explicit CStoreSaveLock(IDbRecordset *recordset);
    CStoreSaveLock(const CStoreSaveLock &) = delete;
    CStoreSaveLock &operator=(const CStoreSaveLock &) = delete;

    bool IsHeld() const { return m_held; }

private:
    CNamedLock m_lock;
    bool m_held = false;
};
