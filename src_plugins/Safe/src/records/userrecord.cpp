// Login accounts and their role memberships.
#include "userrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

// Reads and checks login accounts and keeps their role memberships. The column list is one shared
// static; the other methods write their own statements and pass text values through SqlQuote. Role
// changes and account reads run on a recordset the caller supplies, while the right check and the
// name check each borrow one for a single query. Memberships are keyed by UserID, the staff
// member's id, not by the account's own id.
TABLE_FIELD_LIST &CUserRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("UserID"), QStringLiteral("用户ID")},
        {QStringLiteral("LOGNAME"), QStringLiteral("用户名")},
        {QStringLiteral("PWD"), QStringLiteral("密码")},
        {QStringLiteral("bActive"), QStringLiteral("是否激活")},
        {QStringLiteral("card"), QStringLiteral("磁卡序号")},
    };
    return fields;
}

bool CUserRecord::HasRightInDb(PFN_BUS_SEND busSend, int right)
{
    // The role comes from m_roleId in memory, the right from the table as it stands now. A failed
    // query (-1) and an empty result both miss the > 0 test and give false.
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    return rs.Query(QStringLiteral("select id_module from _SAFE_AUTHORITY where id_role=%1 and id_module=%2")
                        .arg(SqlQuote(m_roleId), QString::number(right))) > 0;
}

bool CUserRecord::WriteRoles(IDbRecordset *recordset, const QStringList &added, const QStringList &removed)
{
    const QString user = SqlQuote(GetUserID());
    for (const QString &role : added) {
        // Adding a role the user already holds inserts nothing, so this statement makes no second
        // copy of the pair. The two-argument arg fills both uses of %1 and %2 in one pass, so a
        // percent sign inside an id is not taken for a marker.
        const QString sql = QStringLiteral("insert into _SAFE_SUBJECTTO(ID_USER, ID_ROLE) select %1,%2 from dual "
                                           "where not exists (select 1 from _SAFE_SUBJECTTO where ID_USER=%1 and ID_ROLE=%2)")
                                .arg(user, SqlQuote(role));
        if (!Recordset::Execute(recordset, sql))
            return false;
    }
    for (const QString &role : removed) {
        if (!Recordset::Execute(recordset, QStringLiteral("delete from _SAFE_SUBJECTTO where ID_USER=%1 and ID_ROLE=%2")
                                               .arg(user, SqlQuote(role))))
            return false;
    }
    return true;
}

bool CUserRecord::ReadOfStaff(IDbRecordset *recordset, const QString &staffId)
{
    if (Recordset::Query(recordset, QStringLiteral("select * from _SAFE_PASSWORD where UserID=%1").arg(SqlQuote(staffId))) <= 0)
        return false;
    // The recordset is attached just for CopyRow and detached again, because it belongs to the
    // caller and may be given back while this record lives on.
    m_pRecordset = recordset;
    CopyRow();
    m_pRecordset = nullptr;
    return true;
}

QStringList CUserRecord::RoleIds(IDbRecordset *recordset, const QString &staffId)
{
    QStringList ids;
    // A failed query returns the same empty list as an account without roles.
    if (Recordset::Query(recordset, QStringLiteral("select ID_ROLE from _SAFE_SUBJECTTO where ID_USER=%1").arg(SqlQuote(staffId))) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            ids << Recordset::Field(recordset, "ID_ROLE");
    }
    return ids;
}

bool CUserRecord::IsLoginNameFree(PFN_BUS_SEND busSend, const QString &loginName, const QString &userId)
{
    CRecordsetLease rs(busSend);
    // Without a recordset the name counts as taken, unlike after a failed query.
    if (!rs)
        return false;
    // The account with this UserID is left out, so a user who keeps the present name does not
    // clash with himself.
    return rs.Query(QStringLiteral("select bActive from _SAFE_PASSWORD where LOGNAME=%1 and UserID != %2")
                        .arg(SqlQuote(StoredForm(loginName)), SqlQuote(userId))) <= 0;
}
