// The named lock of stock saves, per database, waited for up to 30 seconds.
#include "storesavelock.h"

CStoreSaveLock::CStoreSaveLock(IDbRecordset *recordset)
    : m_lock(recordset, QStringLiteral("CONCAT('q8_store_sheet_no_', DATABASE())"))
{
    m_held = recordset && m_lock.Acquire(30);
}
