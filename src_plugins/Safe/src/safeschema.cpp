// The statements of the users module's upgrade steps. Older releases kept
// roles, rights and memberships in tables role, authority and SUBJECTTO and
// the logins in worker; the first steps take them over.
#include "safeschema.h"

#include "credentialcodec.h"
#include "initialaccount.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <QList>
#include <QPair>
#include <QSet>

namespace {

// Brings the four tables of the users module up step by step from the version the caller passes
// in. Upgrade picks the function for the table, and all its steps share one borrowed recordset.
// The ifs in each function run in sequence and test the version the one before has set, so a table
// at 0 can pass through all its steps in one call, while a refused ALTER makes the later tests
// miss. Rights and memberships share one routine driven by a set of statements; the rights table
// has one more step, which needs the registry filled.
const char kCreatePassword[] =
    "CREATE TABLE _SAFE_PASSWORD ( id char(20) NOT NULL PRIMARY KEY , UserID char(20)  default '' , "
    "LOGNAME char(20)  default '' , PWD char(20)  default '' , bActive bool default 1) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// A database that never had the older tables gets ours in the form the
// following steps expect of a renamed one.
const char kCreateRole[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_ROLE (id char(20) NOT NULL default '' PRIMARY KEY, "
    "name char(40) default '', note varchar(255) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
// Has no id column on purpose: the next step adds it as the key, just as for a renamed table, and
// that ALTER would fail if the column were already there.
const char kCreateAuthority[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_AUTHORITY (id_role char(20) NOT NULL default '', "
    "id_module int NOT NULL default 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kCreateSubjectTo[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_SUBJECTTO (id_role char(20) NOT NULL default '', "
    "id_user char(20) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

} // namespace

bool CSafeSchema::IsOwnTable(const QString &table)
{
    for (const char *own : {"_SAFE_PASSWORD", "_SAFE_ROLE", "_SAFE_AUTHORITY", "_SAFE_SUBJECTTO"}) {
        if (table.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int CSafeSchema::Upgrade(const QString &table, int version)
{
    if (!IsOwnTable(table))
        return version;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return version;
    // IsOwnTable ignores letter case but the comparisons below do not, so the name is folded
    // first: _safe_subjectto, as its record spells it, becomes _SAFE_SUBJECTTO.
    const QString name = table.toUpper();
    if (name == QLatin1String("_SAFE_PASSWORD"))
        return UpgradePassword(rs, version);
    if (name == QLatin1String("_SAFE_ROLE"))
        return UpgradeRole(rs, version);
    if (name == QLatin1String("_SAFE_AUTHORITY"))
        return UpgradeAuthority(rs, version);
    // The membership table is the one name left, since IsOwnTable let no others through.
    return UpgradeSubjectTo(rs, version);
}

int CSafeSchema::UpgradePassword(CRecordsetLease &rs, int v)
{
    if (v == 0 && rs->Execute(kCreatePassword)) {
        v = 1;
        CopyOldLogins(rs);
    }
    if (v == 1 && rs->Execute("ALTER TABLE _SAFE_PASSWORD add card char(64) default ''"))
        v = 2;
    // Widens both ids from 20 to 32 characters in a single ALTER, so the version moves on for the
    // two together.
    if (v == 2 && rs->Execute("ALTER TABLE _SAFE_PASSWORD MODIFY id char(32) NOT NULL default '',"
                              "MODIFY UserID char(32) NOT NULL default ''"))
        v = 3;
    // Room for a password hash; whatever an older step copied in the clear
    // is hashed at once.
    if (v == 3 && rs->Execute("ALTER TABLE _SAFE_PASSWORD MODIFY PWD varchar(128) default ''")) {
        v = 4;
        HashPlainPasswords(rs);
    }
    return v;
}

int CSafeSchema::UpgradeRole(CRecordsetLease &rs, int v)
{
    if (v == 0) {
        // The rename has to come before the create. If the new table were made first, its name
        // would be taken, the rename would be refused and the old roles would stay behind. After a
        // successful rename, IF NOT EXISTS turns the create into a no-op.
        rs->Execute("ALTER TABLE role RENAME TO _SAFE_ROLE");
        rs->Execute(kCreateRole);
        v = 1;
    }
    if (v == 1 && rs->Execute("ALTER TABLE _SAFE_ROLE MODIFY id char(32) NOT NULL default ''"))
        v = 2;
    return v;
}

int CSafeSchema::UpgradeAuthority(CRecordsetLease &rs, int v)
{
    static const PairTable table{"ALTER TABLE authority RENAME TO _SAFE_AUTHORITY", kCreateAuthority,
                                 "ALTER TABLE _SAFE_AUTHORITY ADD id int(11) NOT NULL auto_increment PRIMARY KEY",
                                 "_SAFE_AUTHORITY", "id_module",
                                 "ALTER TABLE _SAFE_AUTHORITY MODIFY id_role char(32) NOT NULL default ''"};
    v = UpgradePairTable(rs, table, v);
    // The shared steps end at 3. A table that starts at 0 and passes them all reaches this step in
    // the same call and ends at 4; if the correction reports false, it stays at 3 and the step is
    // due again.
    if (v == 3 && CInitialAccount::CorrectInitialRole(rs, m_registry))
        v = 4;
    return v;
}

int CSafeSchema::UpgradeSubjectTo(CRecordsetLease &rs, int v)
{
    // Both columns of this pair hold character ids, so the last statement widens the two at once.
    // In the rights table id_module is an int and only id_role is widened.
    static const PairTable table{"ALTER TABLE SUBJECTTO RENAME TO _SAFE_SUBJECTTO", kCreateSubjectTo,
                                 "ALTER TABLE _SAFE_SUBJECTTO ADD id int(11) NOT NULL auto_increment PRIMARY KEY",
                                 "_safe_subjectto", "id_user",
                                 "ALTER TABLE _SAFE_SUBJECTTO MODIFY id_role char(32) NOT NULL default '',"
                                 "MODIFY id_user char(32) NOT NULL default ''"};
    return UpgradePairTable(rs, table, v);
}

// Rights and memberships: renamed (or made), given a key, rid of duplicate
// pairs, and their ids widened.
int CSafeSchema::UpgradePairTable(CRecordsetLease &rs, const PairTable &table, int v)
{
    if (v == 0) {
        rs->Execute(table.rename);
        rs->Execute(table.create);
        v = 1;
    }
    // The key must exist before the duplicates go: DropDuplicatePairs deletes by id, and without
    // that column two equal rows could not be told apart.
    if (v == 1 && rs->Execute(table.addKey)) {
        v = 2;
        DropDuplicatePairs(rs, table.name, table.second);
    }
    if (v == 2 && rs->Execute(table.widen))
        v = 3;
    return v;
}

// A row that cannot be inserted is skipped.
void CSafeSchema::CopyOldLogins(CRecordsetLease &rs)
{
    rs->Execute("delete from _SAFE_PASSWORD");
    // The aliases give the old columns the names read below. Logins with an empty name are left
    // out, and a query that fails, as it does without a worker table, ends the copy here.
    if (rs->Query("select id as UserID, logname as LOGNAME, pwd as PWD from worker where logname != ''") <= 0)
        return;
    struct Login {
        QString userId, name, pwd;
    };
    // The rows are gathered first, so the inserts start only after the walk over the result is
    // finished.
    QList<Login> logins;
    for (; !rs->IsEOF(); rs->MoveNext())
        logins.append({rs.Field("UserID"), rs.Field("LOGNAME"), rs.Field("PWD")});
    for (const Login &login : logins) {
        // The old worker id becomes UserID, while the row's own id is a new one. The password goes
        // over as it was stored, and the account starts active.
        rs.Execute(QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive) values(%1,%2,%3,%4,1)")
                       .arg(SqlQuote(NewId()), SqlQuote(login.userId), SqlQuote(login.name), SqlQuote(login.pwd)));
    }
}

void CSafeSchema::HashPlainPasswords(CRecordsetLease &rs)
{
    if (rs->Query("select id, PWD from _SAFE_PASSWORD where PWD != ''") <= 0)
        return;
    QList<QPair<QString, QString>> plain;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString pwd = rs.Field("PWD");
        // Values already in hash form are passed over. Hashing a hash again would leave a value
        // that the user's password no longer matches.
        if (!CCredentialCodec::IsPasswordHash(pwd))
            plain.append({rs.Field("id"), pwd});
    }
    for (const auto &[id, pwd] : plain) {
        const QString hash = CCredentialCodec::HashPassword(pwd);
        // An empty hash is not written, as it would wipe the account's stored password.
        if (!hash.isEmpty())
            rs.Execute(QStringLiteral("update _SAFE_PASSWORD set PWD=%1 where id=%2").arg(SqlQuote(hash), SqlQuote(id)));
    }
}

// Rows deleted while walking leave the walk alone: Execute keeps the result.
void CSafeSchema::DropDuplicatePairs(CRecordsetLease &rs, const char *table, const char *second)
{
    if (rs.Query(QStringLiteral("select * from %1").arg(QLatin1String(table))) <= 0)
        return;
    QSet<QPair<QString, QString>> seen;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // The first row met of each pair stays and later ones go. With rows 1 (A, 5), 2 (A, 5) and
        // 3 (B, 5), row 2 is deleted and rows 1 and 3 remain.
        const QPair<QString, QString> pair{rs.Field("id_role"), rs.Field(second)};
        if (seen.contains(pair))
            rs.Execute(QStringLiteral("delete from %1 where id=%2").arg(QLatin1String(table), SqlQuote(rs.Field("id"))));
        else
            seen.insert(pair);
    }
}

QString CSafeSchema::NewId()
{
    QString id;
    // The answer is written through the pointer during the send, so id is filled when the call
    // returns; it stays empty if nobody answers.
    m_busSend(PM_DB_NEW_ID, 0, reinterpret_cast<intptr_t>(&id));
    return id;
}
