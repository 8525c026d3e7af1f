// The price list of the branch last asked for, reloaded on a change of branch.
#include "standardcache.h"

#include "recordsetlease.h"
#include "sqlquote.h"

CStandardCache::CStandardCache(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

// Remembers the branch asked for, even when the reload then fails.
bool CStandardCache::IsCurrent(const std::optional<QString> &section)
{
    const QString wanted = section.value_or(QString());
    if (wanted == m_section && !m_standards.List().isEmpty())
        return true;
    m_section = wanted;
    return false;
}

QList<CStandardRecord *> &CStandardCache::GetStandards(const std::optional<QString> &section)
{
    if (IsCurrent(section))
        return m_standards.List();
    CRecordsetLease recordset(m_busSend);
    if (!recordset)
        return m_standards.List();
    m_standards.Clear();
    m_standards.Append(recordset.Get(), QStringLiteral("select * from standard where bStop = 0 and section=%1 order by code")
                                            .arg(SqlQuote(m_section)));
    return m_standards.List();
}

CStandardRecord *CStandardCache::FindStandard(const QString &id)
{
    GetStandards();
    return m_standards.FindById(id);
}

int CStandardCache::GetNextStandardCode()
{
    GetStandards();
    return m_standards.NextCode();
}
