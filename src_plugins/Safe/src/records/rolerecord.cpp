// Roles and the rights they hold.
#include "rolerecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

// Reads and writes roles, the rights they hold and the links to their holders, leaving the role
// row itself to the base record. Most methods lease a recordset for the length of one call, while
// WriteRights runs on the caller's, so that its statements belong to the caller's transaction.
// m_rights is what LoadRights last read; WriteRights does not touch it, so a new load is needed to
// see the stored state. The field list is built once and shared by all role records.
TABLE_FIELD_LIST &CRoleRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称")},
        {QStringLiteral("note"), QStringLiteral("备注")},
    };
    return fields;
}

bool CRoleRecord::WriteRights(IDbRecordset *recordset, const QList<int> &added, const QList<int> &removed)
{
    const QString role = SqlQuote(GetId());
    for (int right : added) {
        // Both values go into one arg call and %1 is used twice: role r1 and right 7 give a row
        // (r1,7) only while no such row exists.
        const QString sql = QStringLiteral("insert into _SAFE_AUTHORITY(id_role, id_module) select %1,%2 from dual "
                                           "where not exists (select 1 from _SAFE_AUTHORITY where id_role=%1 and id_module=%2)")
                                .arg(role, QString::number(right));
        if (!Recordset::Execute(recordset, sql))
            return false;
    }
    for (int right : removed) {
        if (!Recordset::Execute(recordset, QStringLiteral("delete from _SAFE_AUTHORITY where id_role=%1 and id_module=%2")
                                               .arg(role, QString::number(right))))
            return false;
    }
    return true;
}

bool CRoleRecord::LoadRights(PFN_BUS_SEND busSend)
{
    m_rights.clear();
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (rs.Query(QStringLiteral("select id_module from _SAFE_AUTHORITY where id_role=%1").arg(SqlQuote(GetId()))) < 0)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext())
        m_rights.append(rs.Field("id_module").trimmed().toInt());
    return true;
}

bool CRoleRecord::Read(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from _SAFE_ROLE where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    // The recordset is only borrowed for CopyRow; the lease ends on return, so the pointer must
    // not stay in the record.
    m_pRecordset = rs.Get();
    CopyRow();
    m_pRecordset = nullptr;
    return true;
}

bool CRoleRecord::DeleteWithLinks(PFN_BUS_SEND busSend)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const QString id = SqlQuote(GetId());
    return CTransactionGuard::Run(rs.Get(), [&] {
        // Delete has to use the recordset the transaction runs on, or the role row would not stand
        // or fall with its links.
        m_pRecordset = rs.Get();
        const bool deleted = Delete() != WriteResult::Failed;   // gone already counts as deleted
        m_pRecordset = nullptr;
        return deleted && rs.Execute(QStringLiteral("delete from _safe_subjectto where id_role=%1").arg(id))
               && rs.Execute(QStringLiteral("delete from _safe_authority where id_role=%1").arg(id));
    });
}

bool CRoleRecord::List(PFN_BUS_SEND busSend, const QString &userId, QList<ROLE_ROW> *roles)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // _SAFE_SUBJECTTO has an id column of its own once upgraded, so the joined query must say
    // whose id it wants.
    const QString sql = userId.isEmpty()
        ? QStringLiteral("select * from _SAFE_ROLE")
        : QStringLiteral("select _SAFE_ROLE.id as id,name,note from _SAFE_ROLE, _SAFE_SUBJECTTO "
                         "where _SAFE_SUBJECTTO.id_role=_SAFE_ROLE.id and _SAFE_SUBJECTTO.id_user=%1")
              .arg(SqlQuote(userId));
    const int count = rs.Query(sql);
    if (count < 0)
        return false;
    // Rows are appended without clearing the list, so earlier entries in it stay.
    for (int row = 0; row < count && !rs->IsEOF(); ++row, rs->MoveNext())
        roles->append({rs.Field("id"), rs.Field("name"), rs.Field("note")});
    return true;
}
