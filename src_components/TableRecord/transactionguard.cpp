// Opening, committing and rolling back one transaction on a borrowed recordset.
#include "transactionguard.h"

CTransactionGuard::CTransactionGuard(IDbRecordset *recordset)
    : m_recordset(recordset)
{
    m_open = m_recordset && m_recordset->Execute("START TRANSACTION");
}

CTransactionGuard::~CTransactionGuard()
{
    if (m_open)
        m_recordset->Execute("ROLLBACK");
}

bool CTransactionGuard::Commit()
{
    if (!m_open || !m_recordset->Execute("COMMIT"))
        return false;
    m_open = false;
    return true;
}

bool CTransactionGuard::RunAll(IDbRecordset *recordset, const QStringList &statements,
                               const std::function<bool()> &beforeCommit)
{
    CTransactionGuard transaction(recordset);
    if (!transaction.IsOpen())
        return false;
    for (const QString &sql : statements) {
        if (!recordset->Execute(sql.toUtf8().constData()))
            return false;
    }
    if (beforeCommit && !beforeCommit())
        return false;
    return transaction.Commit();
}
