#include "fakerecordset.h"

#include <thread>

bool FakeRecordset::Execute(const char *sql)
{
    if (m_users.fetch_add(1) > 0)
        m_overlapped = true;
    // Long enough for a second thread to walk in if nothing keeps it out.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    {
        std::lock_guard lock(m_mutex);
        m_statements << QString::fromUtf8(sql);
    }
    --m_users;
    return m_succeeds;
}

QStringList FakeRecordset::Statements() const
{
    std::lock_guard lock(m_mutex);
    return m_statements;
}
