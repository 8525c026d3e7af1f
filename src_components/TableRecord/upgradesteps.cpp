// Running a table's upgrade steps from its stored version.
#include "upgradesteps.h"

#include "recordsetlease.h"
#include "sqlmode.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QByteArray>
#include <QStringList>

#include <dlfcn.h>
#include <utility>

namespace {

thread_local CUpgradeSteps::IProgress *upgradeProgress = nullptr;

bool Runs(const CUpgradeSteps::Step &step, int version)
{
    return step.creation ? version < step.from : version == step.from;
}

// Errors a statement meets when a killed run already made its change: an
// ALTER either ran whole or not at all, so it is done.
bool WasDoneBefore(uint32_t error)
{
    constexpr uint32_t kTableExists = 1050, kDuplicateColumn = 1060, kDuplicateKey = 1061,
                       kCannotDrop = 1091, kTwoPrimaryKeys = 1068;
    for (uint32_t done : {kTableExists, kDuplicateColumn, kDuplicateKey, kCannotDrop, kTwoPrimaryKeys}) {
        if (error == done)
            return true;
    }
    return false;
}

// The answers a step's statement may meet by design on a database in another
// form than the newest (a table or column not there yet, a seed row already
// there): not failures, so the default log does not tell them.
bool IsExpectedAnswer(uint32_t error)
{
    constexpr uint32_t kNoSuchTable = 1146, kUnknownColumn = 1054, kDuplicateEntry = 1062;
    return WasDoneBefore(error) || error == kNoSuchTable || error == kUnknownColumn || error == kDuplicateEntry;
}

void TellFailure(const char *module, const char *table, int from, int index, uint32_t error)
{
    if (upgradeProgress)
        upgradeProgress->StatementFailed(module, table, from, index, error);
}

// The file name of the module whose code is at address: the one running the steps.
QByteArray ModuleAt(const void *address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return QByteArray("?");
    const QByteArray path(info.dli_fname);
    return path.mid(path.lastIndexOf('/') + 1);
}

// A statement that changes rows: a second run would change them again, so
// no error tells that it already ran.
bool ChangesRows(const char *sql)
{
    const QByteArray word = QByteArray(sql).trimmed().left(8).toUpper();
    for (const char *data : {"INSERT", "UPDATE", "DELETE", "REPLACE"}) {
        if (word.startsWith(data))
            return true;
    }
    return false;
}

// The rows' change and the mark past the statement land together or not at
// all, so a run killed at any point never repeats the change.
bool ExecuteMarked(IDbRecordset *recordset, const char *table, int from, int index, const char *sql)
{
    if (!upgradeProgress || !upgradeProgress->Marks() || !ChangesRows(sql))
        return recordset->Execute(sql);
    CTransactionGuard transaction(recordset);
    if (!transaction.IsOpen() || !recordset->Execute(sql))
        return false;
    upgradeProgress->StatementStarting(recordset, table, from, index + 1);
    return transaction.Commit();
}

// The function's row changes and the mark past it land together, so a run
// killed at any point never repeats them. A function that changes the schema
// ends the transaction early and must be one that can run again.
bool RunSpecial(IDbRecordset *recordset, const char *table, int from, const CUpgradeSteps::Step &step, int resumeAt)
{
    const int past = static_cast<int>(step.sql.size()) + 1;
    if (!upgradeProgress || !upgradeProgress->Marks())
        return step.special(recordset);
    if (resumeAt >= past)
        return true;   // done before the kill
    CTransactionGuard transaction(recordset);
    if (!transaction.IsOpen() || !step.special(recordset))
        return false;
    upgradeProgress->StatementStarting(recordset, table, from, past);
    return transaction.Commit();
}

// A table made fresh is first made as a temporary table of the same name,
// which the steps' statements then change without the server writing each
// change to disk; MakeReal turns it into the table in its last form in one
// statement. Only the statement that creates the very table is changed.
constexpr char kCreateTable[] = "CREATE TABLE ";

bool CreatesTable(const char *sql, const char *table)
{
    const QByteArray statement = QByteArray(sql).trimmed();
    if (!statement.startsWith(kCreateTable) && !statement.toUpper().startsWith(kCreateTable))
        return false;
    QByteArray rest = statement.mid(qstrlen(kCreateTable)).trimmed();
    if (rest.toUpper().startsWith("IF NOT EXISTS "))
        rest = rest.mid(14).trimmed();
    if (rest.startsWith('`'))
        rest = rest.mid(1);
    const qsizetype length = qstrlen(table);
    return rest.left(length).compare(table, Qt::CaseInsensitive) == 0
           && (rest.size() == length || QByteArray("`( ").contains(rest.at(length)));
}

bool Rehearses(const char *sql, const char *table)
{
    return upgradeProgress && !upgradeProgress->Marks() && CreatesTable(sql, table);
}

bool ExecuteRehearsed(IDbRecordset *recordset, const char *sql)
{
    const QByteArray statement = QByteArray(sql).trimmed();
    return recordset->Execute(("CREATE TEMPORARY TABLE " + statement.mid(qstrlen(kCreateTable))).constData());
}

// The rehearsed table becomes the real one, with the rows its steps added.
bool MakeReal(IDbRecordset *recordset, const char *table)
{
    const QString name = QString::fromUtf8(table);
    const QString aside = SqlQuoteName(name + QStringLiteral("_q8made"));
    if (Recordset::Query(recordset, QStringLiteral("SHOW CREATE TABLE %1").arg(SqlQuoteName(name))) <= 0)
        return false;
    QString create = Recordset::Field(recordset, "Create Table");
    if (!create.startsWith(QLatin1String("CREATE TEMPORARY TABLE"), Qt::CaseInsensitive))
        return false;
    create.replace(0, qstrlen("CREATE TEMPORARY TABLE"), QStringLiteral("CREATE TABLE"));
    const bool made =
        Recordset::Execute(recordset, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(SqlQuoteName(name), aside))
        && Recordset::Execute(recordset, create)
        && Recordset::Execute(recordset, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(SqlQuoteName(name), aside));
    // The connection goes back to the pool: no temporary table stays on it.
    Recordset::Execute(recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(aside));
    if (!made)
        Recordset::Execute(recordset, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS %1").arg(SqlQuoteName(name)));
    return made;
}

// Whether the version rises. Statements run as written: a guarded form would
// skip a key a step drops and adds again. Where the first fails the table is
// not in the form its version says, and the climb stops there (told at every
// login) -- unless a killed run was in that very statement.
bool RunStep(IDbRecordset *recordset, const char *module, const char *table, int from, const CUpgradeSteps::Step &step,
             bool *rehearsed)
{
    const int resumeAt = upgradeProgress ? upgradeProgress->ResumeAt(recordset, table, from) : -1;
    if (step.sql.empty()) {
        const bool done = !step.special || RunSpecial(recordset, table, from, step, resumeAt);
        if (!done && !step.always)
            TellFailure(module, table, from, 0, recordset->LastErrorNumber());
        return done || step.always;
    }
    bool done = true;
    for (size_t i = 0; i < step.sql.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index < resumeAt)
            continue;   // ran before the kill
        if (upgradeProgress && upgradeProgress->Marks())
            upgradeProgress->StatementStarting(recordset, table, from, index);
        const bool rehearse = i == 0 && Rehearses(step.sql[i], table);
        bool ran = rehearse ? ExecuteRehearsed(recordset, step.sql[i])
                            : ExecuteMarked(recordset, table, from, index, step.sql[i]);
        *rehearsed = *rehearsed || (rehearse && ran);
        const uint32_t error = ran ? 0 : recordset->LastErrorNumber();
        if (!ran && index == resumeAt && WasDoneBefore(error))
            ran = true;
        if (!ran && i == 0) {
            done = false;
            if (!step.always)
                TellFailure(module, table, from, index, error);
            break;
        }
        if (!ran && !IsExpectedAnswer(error))
            TellFailure(module, table, from, index, error);
    }
    if (upgradeProgress && !done)
        upgradeProgress->StepStopped(recordset, table);
    if (done && step.special)
        RunSpecial(recordset, table, from, step, resumeAt);
    return done || step.always;
}

// A FLOAT column as it stands, and the places its values keep.
struct FloatColumn {
    QString name;
    QString definition;   // DOUBLE with the column's NULL and default
    int places;
};

// The DOUBLE that keeps the column's NULL and default; empty when the table
// has no such column, "-" when it is not FLOAT.
QString DoubleDefinition(IDbRecordset *recordset, const char *table, const char *column)
{
    // SHOW COLUMNS, unlike information_schema, also sees a table being made
    // fresh (a temporary one).
    const QString sql = QStringLiteral("SHOW COLUMNS FROM %1 LIKE %2")
                            .arg(SqlQuoteName(QString::fromUtf8(table)), SqlQuote(QString::fromUtf8(column)));
    if (Recordset::Query(recordset, sql) <= 0)
        return {};
    while (!recordset->IsEOF() && Recordset::Field(recordset, "Field").compare(QString::fromUtf8(column), Qt::CaseInsensitive) != 0)
        recordset->MoveNext();
    if (recordset->IsEOF())
        return {};
    if (!Recordset::Field(recordset, "Type").startsWith(QLatin1String("float"), Qt::CaseInsensitive))
        return QStringLiteral("-");
    QString definition = QStringLiteral("DOUBLE");
    if (Recordset::Field(recordset, "Null") != QLatin1String("YES"))
        definition += QStringLiteral(" NOT NULL");
    const QString stated = Recordset::Field(recordset, "Default").remove(QLatin1Char('\''));
    bool number = false;
    const double value = stated.toDouble(&number);
    if (number)
        definition += QStringLiteral(" DEFAULT ") + QString::number(value, 'g', 17);
    return definition;
}

bool ConvertToDouble(IDbRecordset *recordset, const char *table, const std::vector<const char *> &money,
                     const std::vector<const char *> &quantities)
{
    std::vector<FloatColumn> columns;
    bool found = false;
    const auto collect = [&](const std::vector<const char *> &names, int places) {
        for (const char *name : names) {
            const QString definition = DoubleDefinition(recordset, table, name);
            found = found || !definition.isEmpty();
            if (!definition.isEmpty() && definition != QLatin1String("-"))
                columns.push_back({QString::fromUtf8(name), definition, places});
        }
    };
    collect(money, 2);
    collect(quantities, 4);
    if (columns.empty())
        return found;
    QStringList modify, round;
    for (const FloatColumn &column : columns) {
        modify << QStringLiteral("MODIFY `%1` %2").arg(column.name, column.definition);
        round << QStringLiteral("`%1`=ROUND(`%1`,%2)").arg(column.name).arg(column.places);
    }
    const QString name = QString::fromUtf8(table);
    if (!Recordset::Execute(recordset, QStringLiteral("ALTER TABLE %1 %2").arg(name, modify.join(QLatin1Char(',')))))
        return false;
    Recordset::Execute(recordset, QStringLiteral("UPDATE %1 SET %2").arg(name, round.join(QLatin1Char(','))));
    return true;
}

} // namespace

CUpgradeSteps::Step UpgradeStep::ToDouble(int from, const char *table, std::initializer_list<const char *> money,
                                          std::initializer_list<const char *> quantities)
{
    CUpgradeSteps::Special convert = [table, money = std::vector<const char *>(money),
                                      quantities = std::vector<const char *>(quantities)](IDbRecordset *recordset) {
        return ConvertToDouble(recordset, table, money, quantities);
    };
    return CUpgradeSteps::Step{from, from + 1, false, false, {}, std::move(convert)};
}

CUpgradeSteps::Step UpgradeStep::Create(int below, int to, std::initializer_list<const char *> sql,
                                        CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{below, to, true, false, sql, std::move(special)};
}

CUpgradeSteps::Step UpgradeStep::At(int from, std::initializer_list<const char *> sql, CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{from, from + 1, false, false, sql, std::move(special)};
}

CUpgradeSteps::Step UpgradeStep::Always(int from, std::initializer_list<const char *> sql, CUpgradeSteps::Special special)
{
    return CUpgradeSteps::Step{from, from + 1, false, true, sql, std::move(special)};
}

CUpgradeSteps::CProgressScope::CProgressScope(IProgress *progress)
    : m_previous(upgradeProgress)
{
    upgradeProgress = progress;
}

CUpgradeSteps::CProgressScope::~CProgressScope()
{
    upgradeProgress = m_previous;
}

CUpgradeSteps::CUpgradeSteps(std::vector<Table> tables)
    : m_tables(std::move(tables))
{
}

const CUpgradeSteps::Table *CUpgradeSteps::Find(const char *table) const
{
    if (!table)
        return nullptr;
    for (const Table &candidate : m_tables) {
        if (qstricmp(table, candidate.name) == 0)
            return &candidate;
    }
    return nullptr;
}

bool CUpgradeSteps::Owns(const char *table) const
{
    return Find(table) != nullptr;
}

int CUpgradeSteps::RegisteredVersion(const char *table) const
{
    const Table *found = Find(table);
    return found ? found->registered : 0;
}

int CUpgradeSteps::Upgrade(IDbRecordset *recordset, const char *table, int version) const
{
    const Table *found = Find(table);
    if (!found || !recordset)
        return version;
    QByteArray module;
    bool started = false, relaxed = false, rehearsed = false;
    for (const Step &step : found->steps) {
        if (!Runs(step, version))
            continue;
        // The tables' own statements carry defaults strict mode refuses
        // (`int default ''`): they run under the server's mode, and the
        // connection goes back to strict mode before anyone else uses it.
        // Their failures are the observer's to tell, with the module.
        if (!started) {
            started = true;
            relaxed = recordset->Execute(kRelaxedSqlModeStatement);
            module = ModuleAt(__builtin_return_address(0));
            if (upgradeProgress)
                recordset->ExpectFailures(true);
        }
        if (upgradeProgress)
            upgradeProgress->StepStarting(found->name, version, step.to);
        if (!RunStep(recordset, module.constData(), found->name, version, step, &rehearsed))
            continue;
        version = step.to;
        if (upgradeProgress)
            upgradeProgress->StepDone(recordset, found->name, version);
    }
    if (rehearsed && !MakeReal(recordset, found->name)) {
        TellFailure(module.constData(), found->name, 0, 0, recordset->LastErrorNumber());
        version = 0;   // nothing of it is kept
    }
    if (relaxed)
        recordset->Execute(kStrictSqlModeStatement);
    if (started)
        recordset->ExpectFailures(false);
    return version;
}
