// Opening, committing and rolling back one transaction on a borrowed recordset.
#include "transactionguard.h"

CTransactionGuard::CTransactionGuard(IDbRecordset *recordset)
    : m_recordset(recordset)
{
    // With a null recordset or a refused START TRANSACTION this stays false, so Commit() fails and
    // the destructor sends nothing.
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
    // Cleared only once COMMIT succeeded; otherwise the destructor would still send its ROLLBACK.
    m_open = false;
    return true;
}

namespace {
constexpr uint32_t kDeadlockError = 1213;
} // namespace

bool CTransactionGuard::Run(IDbRecordset *recordset, const std::function<bool()> &work)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint32_t error = 0;
        {
            // The guard lives in this inner block so that its ROLLBACK is sent before a second
            // attempt opens a new transaction.
            CTransactionGuard transaction(recordset);
            if (transaction.IsOpen() && work() && transaction.Commit())
                return true;
            // Read before the guard's ROLLBACK clears it.
            error = recordset ? recordset->LastErrorNumber() : 0;
        }
        // Only 1213 on attempt 0 leads to another run; a second 1213 ends the loop and returns
        // false.
        if (error != kDeadlockError)
            return false;
    }
    return false;
}

bool CTransactionGuard::RunAll(IDbRecordset *recordset, const QStringList &statements,
                               const std::function<bool()> &beforeCommit)
{
    // Run calls this only with an open transaction, so recordset is not null here; after a
    // deadlock the list restarts from its first statement and beforeCommit may be called twice.
    return Run(recordset, [&] {
        for (const QString &sql : statements) {
            if (!recordset->Execute(sql.toUtf8().constData()))
                return false;
        }
        return !beforeCommit || beforeCommit();
    });
}
