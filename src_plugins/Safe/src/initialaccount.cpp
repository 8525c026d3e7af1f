// The rows of the first account go in together or not at all.
#include "initialaccount.h"

#include "configxml.h"
#include "credentialcodec.h"
#include "recordsetlease.h"
#include "rightregistry.h"
#include "sqlquote.h"
#include "trace.h"

#include <QSet>

namespace {

// Builds the first worker, administrator role, role membership, login account and authority rows
// as a list of SQL texts and runs them in one transaction. EnsureOne first looks for an existing
// account, then has Statements compose the list, which draws its ids through NewId and the name
// and password through Setting. An empty list means that a needed id or the hash could not be had,
// and then no transaction is started.
QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    busSend(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
    return id;
}

QString Setting(const char *key)
{
    // The default goes in first. Whatever value holds after the read is used, since the result of
    // the read is not looked at.
    QString value = QStringLiteral("975");
    ReadConfigValue(QStringLiteral("Login"), QLatin1String(key), value);
    return value;
}

QStringList Statements(PFN_BUS_SEND busSend, const CRightRegistry &registry)
{
    const QString staff = SqlQuote(NewId(busSend));
    const QString role = SqlQuote(NewId(busSend));
    const QString hash = CCredentialCodec::HashPassword(Setting("InitialPassword"));
    if (hash.isEmpty() || staff == QLatin1String("''") || role == QLatin1String("''"))
        return {};
    // The multi-argument arg() fills its markers in one pass, so a login name that contains %4 is
    // not expanded again.
    QStringList sql{
        QStringLiteral("insert into worker(id,name) values(%1,'管理员')").arg(staff),
        QStringLiteral("insert into _SAFE_ROLE(id,name,note) values(%1,'系统管理员','')").arg(role),
        QStringLiteral("insert into _SAFE_SUBJECTTO(id_role,id_user) values(%1,%2)").arg(role, staff),
        QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive,card) values(%1,%2,%3,%4,1,'')")
            .arg(SqlQuote(NewId(busSend)), staff, SqlQuote(Setting("InitialName")), SqlQuote(hash)),
    };
    QSet<int> rights;
    for (const RightEntry &right : registry.Entries()) {
        // Registry ids 5, 7, 5 give two rows, one for 5 and one for 7.
        if (!rights.contains(right.id)) {
            rights.insert(right.id);
            sql << QStringLiteral("insert into _SAFE_AUTHORITY(id_role,id_module) values(%1,%2)")
                       .arg(role, QString::number(right.id));
        }
    }
    return sql;
}

} // namespace

bool CInitialAccount::EnsureOne(PFN_BUS_SEND busSend, const CRightRegistry &registry)
{
    CRecordsetLease rs(busSend);
    // Only a database that never had an account gets one: deactivated
    // accounts must not bring the known password back.
    if (!rs || rs->Query("select id from _SAFE_PASSWORD limit 1") != 0)
        return false;
    // Composed before START TRANSACTION, so a missing id or hash leaves no transaction open.
    const QStringList statements = Statements(busSend, registry);
    if (statements.isEmpty() || !rs->Execute("START TRANSACTION"))
        return false;
    for (const QString &sql : statements) {
        if (!rs.Execute(sql)) {
            rs->Execute("ROLLBACK");
            return false;
        }
    }
    if (!rs->Execute("COMMIT"))
        return false;
    Trace("TOLV:no account; the initial account was created\n");
    return true;
}
