// The rows of the first account go in together or not at all.
#include "initialaccount.h"

#include "configxml.h"
#include "credentialcodec.h"
#include "recordsetlease.h"
#include "rightregistry.h"
#include "sqlquote.h"
#include "tablerecord.h"
#include "trace.h"
#include "transactionguard.h"

#include <QSet>

namespace {

QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

QString Setting(const char *key)
{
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
    QStringList sql{
        QStringLiteral("insert into worker(id,name) values(%1,'管理员')").arg(staff),
        QStringLiteral("insert into _SAFE_ROLE(id,name,note) values(%1,'系统管理员','')").arg(role),
        QStringLiteral("insert into _SAFE_SUBJECTTO(id_role,id_user) values(%1,%2)").arg(role, staff),
        QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive,card) values(%1,%2,%3,%4,1,'')")
            .arg(SqlQuote(NewId(busSend)), staff, SqlQuote(CTableRecord::StoredForm(Setting("InitialName"))), SqlQuote(hash)),
    };
    // Every right that grants and none that restricts: the administrator
    // must see every patient and every clinic.
    for (int right : registry.Ids(true)) {
        sql << QStringLiteral("insert into _SAFE_AUTHORITY(id_role,id_module) values(%1,%2)")
                   .arg(role, QString::number(right));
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
    const QStringList statements = Statements(busSend, registry);
    if (statements.isEmpty() || !CTransactionGuard::RunAll(rs.Get(), statements))
        return false;
    Trace("TOLV:no account; the initial account was created\n");
    return true;
}

namespace {

constexpr int kOfferedRight = 3;   // parameter.type of a right once offered on this database

QSet<int> Numbers(CRecordsetLease &rs, const QString &sql, const char *column, bool *read)
{
    QSet<int> numbers;
    *read = rs.Query(sql) >= 0;
    for (; *read && !rs->IsEOF(); rs->MoveNext())
        numbers.insert(rs.Field(column).toInt());
    return numbers;
}

// Marks the right offered; true when this desk is the one that did (another
// desk starting at the same time waits on the row and finds it there).
bool MarkOffered(CRecordsetLease &rs, int right, bool *failed)
{
    const bool ran = rs.Execute(QStringLiteral("insert ignore into parameter(id,name,intValue,type) "
                                               "values('right %1','OfferedRight',%1,%2)")
                                    .arg(right)
                                    .arg(kOfferedRight));
    *failed = *failed || !ran;
    return ran && rs->GetAffectedRows() == 1;
}

} // namespace

bool CInitialAccount::GrantNewRights(PFN_BUS_SEND busSend, const CRightRegistry &registry)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    bool read = false;
    const QSet<int> offered = Numbers(
        rs, QStringLiteral("select intValue from parameter where type=%1").arg(kOfferedRight), "intValue", &read);
    if (!read)
        return false;
    // The first start that keeps the offers finds every right known now
    // given before: one an administrator took from every role stays away.
    const bool firstOffers = offered.isEmpty();
    const QSet<int> held =
        Numbers(rs, QStringLiteral("select distinct id_module from _SAFE_AUTHORITY"), "id_module", &read);
    if (!read)
        return false;
    return CTransactionGuard::Run(rs.Get(), [&] {
        bool failed = false;
        for (int right : registry.Ids(true)) {
            if (offered.contains(right) || !MarkOffered(rs, right, &failed) || firstOffers || held.contains(right))
                continue;
            failed = failed || !rs.Execute(QStringLiteral("insert into _SAFE_AUTHORITY(id_role,id_module) select id,%1 "
                                                          "from _SAFE_ROLE where name='系统管理员' and note=''")
                                               .arg(right));
        }
        return !failed;
    });
}

// Earlier releases gave the initial role every right, restrictions included.
// Only a role still as it was made is corrected: one an administrator has
// edited keeps what he chose.
bool CInitialAccount::CorrectInitialRole(IDbRecordset *rs, const CRightRegistry &registry)
{
    const QList<int> all = registry.Ids(false);
    const QList<int> granting = registry.Ids(true);
    QStringList restricting;
    for (int right : all) {
        if (!granting.contains(right))
            restricting << QString::number(right);
    }
    if (Recordset::Query(rs, QStringLiteral("select id from _SAFE_ROLE where name='系统管理员' and note=''")) < 0)
        return false;
    QStringList roles;
    for (; !rs->IsEOF(); rs->MoveNext())
        roles << Recordset::Field(rs, "id");
    for (const QString &role : roles) {
        if (Recordset::Query(rs, QStringLiteral("select distinct id_module from _SAFE_AUTHORITY where id_role=%1").arg(SqlQuote(role))) < 0)
            return false;
        QSet<int> held;
        for (; !rs->IsEOF(); rs->MoveNext())
            held.insert(Recordset::Field(rs, "id_module").toInt());
        if (restricting.isEmpty() || held != QSet<int>(all.cbegin(), all.cend()))
            continue;
        // One statement, so a failure leaves the role whole for the next start.
        if (!Recordset::Execute(rs, QStringLiteral("delete from _SAFE_AUTHORITY where id_role=%1 and id_module in (%2)")
                            .arg(SqlQuote(role), restricting.join(QLatin1Char(',')))))
            return false;
    }
    return true;
}
