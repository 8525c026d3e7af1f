// The named lock that serialises receipt numbering across workstations.
#include "receiptnumberlock.h"

#include <QString>

CReceiptNumberLock::CReceiptNumberLock(IDbRecordset *recordset)
    : m_recordset(recordset)
{
}

CReceiptNumberLock::~CReceiptNumberLock()
{
    Release();
}

bool CReceiptNumberLock::Acquire()
{
    // A second call must not take the lock again, because Release gives it back just once.
    if (m_held)
        return true;
    // GET_LOCK yields 1 when obtained, 0 on timeout and NULL on error, so only "1" counts;
    // DATABASE() in the name keeps databases on one server apart.
    m_held = m_recordset->Query("select GET_LOCK(CONCAT('q8_receipt_no_', DATABASE()), 30) as got") > 0
             && QString::fromUtf8(m_recordset->GetField("got")) == QStringLiteral("1");
    return m_held;
}

void CReceiptNumberLock::Release()
{
    if (!m_held)
        return;
    m_recordset->Query("select RELEASE_LOCK(CONCAT('q8_receipt_no_', DATABASE())) as released");
    m_held = false;
}
