// Running a table's upgrade steps from its stored version.
#include "upgradesteps.h"

#include "freshtableplan.h"
#include "recordsetlease.h"
#include "sqlmode.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QByteArray>
#include <QStringList>

#include <dlfcn.h>
#include <optional>
#include <utility>

namespace {

thread_local CUpgradeSteps::IProgress *upgradeProgress = nullptr;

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
// ends the transaction early and must be one that can run again. error: the
// server's, taken before the roll-back's own statement clears it.
bool RunSpecial(IDbRecordset *recordset, const char *table, int from, const CUpgradeSteps::Step &step, int resumeAt,
                uint32_t &error)
{
    error = 0;
    const int past = static_cast<int>(step.sql.size()) + 1;
    if (!upgradeProgress || !upgradeProgress->Marks()) {
        const bool done = step.special(recordset);
        error = done ? 0 : recordset->LastErrorNumber();
        return done;
    }
    if (resumeAt >= past)
        return true;   // done before the kill
    CTransactionGuard transaction(recordset);
    if (!transaction.IsOpen() || !step.special(recordset)) {
        error = recordset->LastErrorNumber();
        return false;
    }
    upgradeProgress->StatementStarting(recordset, table, from, past);
    return transaction.Commit();
}

// Whether the version rises. Statements run as written: a guarded form would
// skip a key a step drops and adds again. Where the first fails the table is
// not in the form its version says, and the climb stops there (told at every
// login) -- unless a killed run was in that very statement.
bool RunStep(IDbRecordset *recordset, const char *module, const char *table, int from, const CUpgradeSteps::Step &step,
             std::size_t stepIndex, CFreshTablePlan *plan)
{
    const int resumeAt = upgradeProgress ? upgradeProgress->ResumeAt(recordset, table, from) : -1;
    uint32_t specialError = 0;
    if (step.sql.empty()) {
        const bool done = !step.special || RunSpecial(recordset, table, from, step, resumeAt, specialError);
        if (!done && !step.always)
            TellFailure(module, table, from, 0, specialError);
        return done || step.always;
    }
    bool done = true;
    for (size_t i = 0; i < step.sql.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index < resumeAt)
            continue;   // ran before the kill
        if (upgradeProgress && upgradeProgress->Marks())
            upgradeProgress->StatementStarting(recordset, table, from, index);
        bool ran = (plan && plan->RunJoined(recordset, stepIndex, i))
                   || ExecuteMarked(recordset, table, from, index, step.sql[i]);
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
    if (done && step.special && !RunSpecial(recordset, table, from, step, resumeAt, specialError))
        TellFailure(module, table, from, static_cast<int>(step.sql.size()), specialError);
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
    const QString sql = QStringLiteral("select data_type, is_nullable, column_default is null as bare, column_default "
                                       "from information_schema.columns where table_schema=database() and "
                                       "lower(table_name)=lower(%1) and lower(column_name)=lower(%2)")
                            .arg(SqlQuote(QString::fromUtf8(table)), SqlQuote(QString::fromUtf8(column)));
    if (Recordset::Query(recordset, sql) <= 0)
        return {};
    if (Recordset::Field(recordset, "data_type").compare(QLatin1String("float"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("-");
    QString definition = QStringLiteral("DOUBLE");
    const bool nullable = Recordset::Field(recordset, "is_nullable") == QLatin1String("YES");
    if (!nullable)
        definition += QStringLiteral(" NOT NULL");
    const QString stated = Recordset::Field(recordset, "column_default").remove(QLatin1Char('\''));
    bool number = false;
    const double value = stated.toDouble(&number);
    if (number)
        definition += QStringLiteral(" DEFAULT ") + QString::number(value, 'g', 17);
    else if (nullable && Recordset::Field(recordset, "bare") == QLatin1String("0"))
        definition += QStringLiteral(" DEFAULT NULL");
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
    bool started = false, relaxed = false;
    // A table made fresh runs its steps in one go: what can be joined is.
    std::optional<CFreshTablePlan> plan;
    if (upgradeProgress && !upgradeProgress->Marks())
        plan.emplace(*found, version);
    for (std::size_t stepIndex = 0; stepIndex < found->steps.size(); ++stepIndex) {
        const Step &step = found->steps[stepIndex];
        if (!step.RunsAt(version))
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
        if (!RunStep(recordset, module.constData(), found->name, version, step, stepIndex, plan ? &*plan : nullptr))
            continue;
        version = step.to;
        if (upgradeProgress)
            upgradeProgress->StepDone(recordset, found->name, version);
    }
    if (relaxed)
        recordset->Execute(kStrictSqlModeStatement);
    if (started)
        recordset->ExpectFailures(false);
    return version;
}
