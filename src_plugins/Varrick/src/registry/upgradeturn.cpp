#include "upgradeturn.h"

namespace {
// The lock's name holds the database's: servers hold clinics' databases side by side.
const char kTurnName[] = "CONCAT('q8 table upgrade ', MD5(DATABASE()))";
constexpr int kPollSeconds = 1;   // how often the waiting desk's window is painted
} // namespace

CUpgradeTurn::CUpgradeTurn(IDbRecordset *recordset)
    : m_lock(recordset, QString::fromLatin1(kTurnName))
{
}

bool CUpgradeTurn::Take(const std::function<void()> &waiting)
{
    if (m_lock.Acquire(0))
        return true;
    while (m_lock.Answered()) {
        if (waiting)
            waiting();
        if (m_lock.Acquire(kPollSeconds))
            return true;
    }
    return false;
}
