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

// Defines and runs the upgrade steps of the four tables for logins, roles, rights and memberships.
// The constructor builds the step lists through Tables, and Upgrade later passes a table's name
// and present version to the step runner. The steps of a table build on each other: it is first
// renamed or made, then given keys or columns, and widened later. Data is moved or corrected by
// functions attached to the step whose columns they need, and these work on the recordset the step
// is given.
const char kCreatePassword[] =
    "CREATE TABLE _SAFE_PASSWORD ( id char(20) NOT NULL PRIMARY KEY , UserID char(20)  default '' , "
    "LOGNAME char(20)  default '' , PWD char(20)  default '' , bActive bool default 1) "
    "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

// A database that never had the older tables gets ours in the form the
// following steps expect of a renamed one.
const char kCreateRole[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_ROLE (id char(20) NOT NULL default '' PRIMARY KEY, "
    "name char(40) default '', note varchar(255) default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
// There is no id column here on purpose: step 1 of PairSteps adds it, and that ADD would be
// refused if the column existed already.
const char kCreateAuthority[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_AUTHORITY (id_role char(20) NOT NULL default '', "
    "id_module int NOT NULL default 0) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
const char kCreateSubjectTo[] =
    "CREATE TABLE IF NOT EXISTS _SAFE_SUBJECTTO (id_role char(20) NOT NULL default '', "
    "id_user char(20) NOT NULL default '') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";

} // namespace

bool CSafeSchema::IsOwnTable(const QString &table)
{
    // Case is ignored because the module's own statements spell these names both ways, as in
    // _SAFE_AUTHORITY and _safe_authority.
    for (const char *own : {"_SAFE_PASSWORD", "_SAFE_ROLE", "_SAFE_AUTHORITY", "_SAFE_SUBJECTTO"}) {
        if (table.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The step tables, with the module's state the steps need.
CSafeSchema::CSafeSchema(PFN_BUS_SEND busSend, const CRightRegistry &registry)
    : m_busSend(busSend), m_registry(registry), m_steps(Tables())
{
}

CSafeSchema::~CSafeSchema() = default;

// Rights and memberships: renamed (or made) whatever the answer, given a key,
// rid of duplicate pairs, and their ids widened.
std::vector<CUpgradeSteps::Step> CSafeSchema::PairSteps(const char *rename, const char *create, const char *addKey,
                                                        const char *name, const char *second, const char *widen)
{
    using namespace UpgradeStep;
    // The lambdas keep the pointers and not copies of the text, so the arguments must outlive the
    // steps, as string literals do.
    return {
        Always(0, {}, [rename, create](IDbRecordset *rs) {
            // The rename is refused when there is no old table or the new one is already there,
            // which is why its result is ignored. After a rename that worked, IF NOT EXISTS turns
            // the create into a no-op.
            rs->Execute(rename);
            rs->Execute(create);
            return true;
        }),
        At(1, {addKey}, [name, second](IDbRecordset *rs) { return DropDuplicatePairs(rs, name, second); }),
        At(2, {widen}),
    };
}

std::vector<CUpgradeSteps::Table> CSafeSchema::Tables()
{
    using namespace UpgradeStep;
    std::vector<CUpgradeSteps::Step> authority =
        PairSteps("ALTER TABLE authority RENAME TO _SAFE_AUTHORITY", kCreateAuthority,
                  "ALTER TABLE _SAFE_AUTHORITY ADD id int(11) NOT NULL auto_increment PRIMARY KEY", "_SAFE_AUTHORITY",
                  "id_module", "ALTER TABLE _SAFE_AUTHORITY MODIFY id_role char(32) NOT NULL default ''");
    // CorrectInitialRole also reads _SAFE_ROLE, so that table must be in place under its new name
    // before this step runs.
    authority.push_back(
        At(3, {}, [this](IDbRecordset *rs) { return CInitialAccount::CorrectInitialRole(rs, m_registry); }));
    // The number after each name is one more than its last step: _SAFE_PASSWORD has 4 and ends
    // with At(3), _SAFE_ROLE has 2 and ends with At(1). A step added at the end of a list goes
    // with a higher number.
    return {
        {"_SAFE_PASSWORD", 4, {
            Create(1, 1, {kCreatePassword}, [this](IDbRecordset *rs) { return CopyOldLogins(rs); }),
            At(1, {"ALTER TABLE _SAFE_PASSWORD add card char(64) default ''"}),
            At(2, {"ALTER TABLE _SAFE_PASSWORD MODIFY id char(32) NOT NULL default '',"
                   "MODIFY UserID char(32) NOT NULL default ''"}),
            // Room for a password hash; whatever an older step copied in the
            // clear is hashed at once.
            At(3, {"ALTER TABLE _SAFE_PASSWORD MODIFY PWD varchar(128) default ''"}, &HashPlainPasswords),
        }},
        {"_SAFE_ROLE", 2, {
            Always(0, {}, [](IDbRecordset *rs) {
                rs->Execute("ALTER TABLE role RENAME TO _SAFE_ROLE");
                rs->Execute(kCreateRole);
                return true;
            }),
            At(1, {"ALTER TABLE _SAFE_ROLE MODIFY id char(32) NOT NULL default ''"}),
        }},
        {"_SAFE_AUTHORITY", 4, authority},
        {"_SAFE_SUBJECTTO", 3,
         PairSteps("ALTER TABLE SUBJECTTO RENAME TO _SAFE_SUBJECTTO", kCreateSubjectTo,
                   "ALTER TABLE _SAFE_SUBJECTTO ADD id int(11) NOT NULL auto_increment PRIMARY KEY", "_safe_subjectto",
                   "id_user",
                   "ALTER TABLE _SAFE_SUBJECTTO MODIFY id_role char(32) NOT NULL default '',"
                   "MODIFY id_user char(32) NOT NULL default ''")},
    };
}

int CSafeSchema::Upgrade(const QString &table, int version)
{
    // Held in a local because constData points into it, and both calls below use that pointer.
    const QByteArray name = table.toUtf8();
    // For a table that is not in the step lists the version goes back unchanged, and no connection
    // is leased.
    if (!m_steps.Owns(name.constData()))
        return version;
    CRecordsetLease rs(m_busSend);
    return m_steps.Upgrade(rs.Get(), name.constData(), version);
}

// A row that cannot be inserted is skipped.
bool CSafeSchema::CopyOldLogins(IDbRecordset *rs)
{
    // Emptying the table first lets the copy start over if it runs again, without entering a login
    // twice.
    rs->Execute("delete from _SAFE_PASSWORD");
    // A failed query counts as no old logins, just like an empty result, so a worker table without
    // these columns does not stop the upgrade.
    if (rs->Query("select id as UserID, logname as LOGNAME, pwd as PWD from worker where logname != ''") <= 0)
        return true;
    struct Login {
        QString userId, name, pwd;
    };
    QList<Login> logins;
    for (; !rs->IsEOF(); rs->MoveNext())
        logins.append({Recordset::Field(rs, "UserID"), Recordset::Field(rs, "LOGNAME"), Recordset::Field(rs, "PWD")});
    for (const Login &login : logins) {
        // One arg call with four values fills the markers in a single pass, so a name or password
        // that itself contains %4 is stored as typed; chained calls would replace it.
        Recordset::Execute(rs, QStringLiteral("insert into _SAFE_PASSWORD(id,UserID,LOGNAME,PWD,bActive) values(%1,%2,%3,%4,1)")
                       .arg(SqlQuote(NewId()), SqlQuote(login.userId), SqlQuote(login.name), SqlQuote(login.pwd)));
    }
    return true;
}

bool CSafeSchema::HashPlainPasswords(IDbRecordset *rs)
{
    if (rs->Query("select id, PWD from _SAFE_PASSWORD where PWD != ''") <= 0)
        return true;
    QList<QPair<QString, QString>> plain;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString pwd = Recordset::Field(rs, "PWD");
        // Values that are hashes already are passed over, so running this again does not hash a
        // hash and lock the user out.
        if (!CCredentialCodec::IsPasswordHash(pwd))
            plain.append({Recordset::Field(rs, "id"), pwd});
    }
    for (const auto &[id, pwd] : plain) {
        const QString hash = CCredentialCodec::HashPassword(pwd);
        // An empty hash means none could be made; writing it would wipe the stored password.
        if (!hash.isEmpty())
            Recordset::Execute(rs, QStringLiteral("update _SAFE_PASSWORD set PWD=%1 where id=%2").arg(SqlQuote(hash), SqlQuote(id)));
    }
    return true;
}

// Rows deleted while walking leave the walk alone: Execute keeps the result.
bool CSafeSchema::DropDuplicatePairs(IDbRecordset *rs, const char *table, const char *second)
{
    // The delete below goes by id, the key that this step's ADD statement has put on the table;
    // without it two equal pairs could not be told apart.
    if (Recordset::Query(rs, QStringLiteral("select * from %1").arg(QLatin1String(table))) <= 0)
        return true;
    QSet<QPair<QString, QString>> seen;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // With rows (r1,5), (r1,7), (r1,5) the first two enter seen and the third is deleted, so
        // the first row read of each pair is the one that stays.
        const QPair<QString, QString> pair{Recordset::Field(rs, "id_role"), Recordset::Field(rs, second)};
        if (seen.contains(pair))
            Recordset::Execute(rs, QStringLiteral("delete from %1 where id=%2").arg(QLatin1String(table), SqlQuote(Recordset::Field(rs, "id"))));
        else
            seen.insert(pair);
    }
    return true;
}

QString CSafeSchema::NewId()
{
    // The answer is written through the pointer; if nothing answers the message, the id stays
    // empty.
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}
