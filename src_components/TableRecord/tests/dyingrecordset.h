// A desk's connection killed from the test's own connection once the kill
// point holds after a statement; nothing runs on it afterwards (the program
// is gone), and the server has rolled back what it had not committed.
#pragma once

#include "forwardingrecordset.h"
#include "recordsetlease.h"
#include "testdatabase.h"

#include <functional>

class CDyingRecordset : public CForwardingRecordset {
public:
    using KillPoint = std::function<bool(const char *sql)>;

    CDyingRecordset(IDbRecordset *real, CTestDatabase &killer, KillPoint point)
        : CForwardingRecordset(real), m_killer(killer), m_point(std::move(point))
    {
        m_id = Recordset::Query(real, QStringLiteral("SELECT connection_id() AS id")) > 0
                   ? Recordset::Field(real, "id") : QString();
    }
    bool Killed() const { return m_killed; }

    int32_t Query(const char *sql) override { return m_killed ? -1 : Real()->Query(sql); }
    bool Execute(const char *sql) override
    {
        if (m_killed || !Real()->Execute(sql))
            return false;
        if (m_point(sql))
            m_killed = m_killer.Exec(QStringLiteral("KILL CONNECTION %1").arg(m_id));
        return true;
    }
    const char *GetField(const char *column) override { return m_killed ? "" : Real()->GetField(column); }
    bool IsEOF() override { return m_killed || Real()->IsEOF(); }
    uint32_t GetAffectedRows() override { return m_killed ? 0 : Real()->GetAffectedRows(); }
    uint32_t LastErrorNumber() override { return m_killed ? 2013 : Real()->LastErrorNumber(); }

private:
    CTestDatabase &m_killer;
    KillPoint m_point;
    QString m_id;
    bool m_killed = false;
};

