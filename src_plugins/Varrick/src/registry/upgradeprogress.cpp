#include "upgradeprogress.h"

#include "sqlquote.h"
#include "recordsetlease.h"

#include <utility>

CUpgradeProgress::CUpgradeProgress(const QString &table, const QString &id, int stored, StepSink onStep)
    : m_table(table), m_id(id), m_stored(stored), m_onStep(std::move(onStep))
{
}

// A module may upgrade an old table of its own while it upgrades this one.
bool CUpgradeProgress::IsMine(const char *table) const
{
    return table && m_table.compare(QString::fromUtf8(table), Qt::CaseInsensitive) == 0;
}

void CUpgradeProgress::StepStarting(const char *table, int from, int to)
{
    if (!IsMine(table))
        return;
    m_stepRunning = true;
    if (m_onStep)
        m_onStep(from, to);
}

void CUpgradeProgress::StepDone(IDbRecordset *recordset, const char *table, int version)
{
    if (!IsMine(table))
        return;
    m_stepRunning = false;
    Store(recordset, version);
}

void CUpgradeProgress::Store(IDbRecordset *recordset, int version)
{
    if (!recordset || version <= m_stored)
        return;
    bool stored = false;
    if (!m_id.isEmpty()) {
        stored = Recordset::Execute(recordset, QStringLiteral("update parameter set intValue=%1 where id=%2")
                                                   .arg(QString::number(version), SqlQuote(m_id)));
    } else {
        stored = Recordset::Execute(recordset, QStringLiteral("insert into parameter(id,name,intValue) VALUES(%1,%1,%2)")
                                                   .arg(SqlQuote(m_table), QString::number(version)));
        if (stored)
            m_id = m_table;
    }
    if (stored)
        m_stored = version;
}
