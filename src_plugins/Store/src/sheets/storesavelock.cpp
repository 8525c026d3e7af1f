// The named lock of stock saves, per database, waited for up to 30 seconds.
#include "storesavelock.h"

#include <QByteArray>

namespace {

constexpr int kDeadlock = 1213;
constexpr int kLockWaitTimeout = 1205;

} // namespace

CStoreSaveLock::CStoreSaveLock(IDbRecordset *recordset)
    : m_lock(recordset, QStringLiteral("CONCAT('q8_store_sheet_no_', DATABASE())"))
{
    m_held = recordset && m_lock.Acquire(30);
}

// The diagnostics of the failed statement stay until the next statement
// that is not itself a diagnostic one.
int CStoreSaveLock::LastError(IDbRecordset *recordset)
{
    if (!recordset || recordset->Query("SHOW ERRORS") <= 0)
        return 0;
    return QByteArray(recordset->GetField("Code")).toInt();
}

bool CStoreSaveLock::IsLockConflict(int error)
{
    return error == kDeadlock || error == kLockWaitTimeout;
}
