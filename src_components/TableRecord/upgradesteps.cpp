// Running a table's upgrade steps from its stored version.
#include "upgradesteps.h"

#include "sqlmode.h"

#include <QByteArray>

#include <utility>

namespace {

bool Runs(const CUpgradeSteps::Step &step, int version)
{
    return step.creation ? version < step.from : version == step.from;
}

// Whether the version rises.
bool RunStep(IDbRecordset *recordset, const CUpgradeSteps::Step &step)
{
    if (step.sql.empty()) {
        const bool done = !step.special || step.special(recordset);
        return done || step.always;
    }
    const bool done = recordset->Execute(step.sql.front());
    if (done) {
        for (size_t i = 1; i < step.sql.size(); ++i)
            recordset->Execute(step.sql[i]);
        if (step.special)
            step.special(recordset);
    }
    return done || step.always;
}

} // namespace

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
    bool relaxed = false;
    for (const Step &step : found->steps) {
        if (!Runs(step, version))
            continue;
        // The tables' own statements carry defaults strict mode refuses
        // (`int default ''`): they run under the server's mode, and the
        // connection goes back to strict mode before anyone else uses it.
        if (!relaxed)
            relaxed = recordset->Execute(kRelaxedSqlModeStatement);
        if (RunStep(recordset, step))
            version = step.to;
    }
    if (relaxed)
        recordset->Execute(kStrictSqlModeStatement);
    return version;
}
