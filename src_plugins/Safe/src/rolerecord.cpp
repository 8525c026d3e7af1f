// Roles and the rights they hold.
#include "rolerecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

// Keeps a role's rights in step between _SAFE_AUTHORITY and the m_rights list. Adding and removing
// write the table first and touch the list only once the statement has succeeded, so a refused
// write leaves the list as it was. Loading rebuilds the list from the table.
TABLE_FIELD_LIST &CRoleRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称")},
        {QStringLiteral("note"), QStringLiteral("备注")},
    };
    return fields;
}

bool CRoleRecord::AddRight(PFN_BUS_SEND busSend, int right)
{
    // A right already held also gives false, so false does not by itself mean that the database
    // refused.
    if (HasRight(right))
        return false;
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (!rs.Execute(QStringLiteral("insert into _SAFE_AUTHORITY(id_role, id_module) values(%1,%2)")
                        .arg(SqlQuote(GetId()), QString::number(right))))
        return false;
    m_rights.append(right);
    return true;
}

bool CRoleRecord::RemoveRight(PFN_BUS_SEND busSend, int right)
{
    if (!HasRight(right))
        return false;
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (!rs.Execute(QStringLiteral("delete from _SAFE_AUTHORITY where id_role =%1 and id_module =%2")
                        .arg(SqlQuote(GetId()), QString::number(right))))
        return false;
    m_rights.removeOne(right);
    return true;
}

void CRoleRecord::LoadRights(PFN_BUS_SEND busSend)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return;
    // Cleared only once a recordset is there: without one the old list stays, whereas a failed
    // query leaves it empty.
    m_rights.clear();
    if (rs.Query(QStringLiteral("select id_module from _SAFE_AUTHORITY where id_role=%1").arg(SqlQuote(GetId()))) < 0)
        return;
    for (; !rs->IsEOF(); rs->MoveNext())
        m_rights.append(rs.Field("id_module").trimmed().toInt());
}
