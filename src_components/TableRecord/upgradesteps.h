// The one runner of table upgrade steps. A module states each of its tables
// as a list of numbered steps and answers PM_TABLE_UPGRADE with Upgrade():
//
//   using namespace UpgradeStep;
//   static const CUpgradeSteps steps({
//       {"note", 2, {
//           Create(1, 1, {"CREATE TABLE note(id char(32) NOT NULL PRIMARY KEY)ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"}),
//           At(1, {"ALTER TABLE note ADD text varchar(200) NOT NULL default ''"}),
//       }},
//   });
//   *version = steps.Upgrade(recordset, table, *version);
//
// A step runs only at its exact version (a creation step: below it) and raises
// the version when its first statement succeeds; its further statements and
// its function run after that success and are not checked. A step whose first
// statement fails stops the table at the last good version, unless the step is
// "always", which raises the version whatever happens. A step with a function
// and no statements is decided by the function's answer (a function that
// needs the module's own state is a lambda that captures it).
//
// A run can be killed between a step's statements. The observer of the run
// (the table registry) stores the version after each step and marks the
// statement each step is in; a later run resumes a killed step at that
// statement and takes its "already there" error as done. A statement that
// changes rows (INSERT, UPDATE, DELETE, REPLACE) has no such error: it runs in
// a transaction with the mark moved past it, so a resumed run never repeats it.
// The step's function runs the same way, in a transaction with the mark past
// it; a function that changes the schema (which commits at once) is written so
// that it can run again without effect.
//
// While an observer is set, a statement's failure that a database in another
// form explains (not there yet, already there) is not logged: the observer is
// told of the others.
#pragma once

#include "bus.h"

#include <QByteArray>

#include <functional>
#include <initializer_list>
#include <vector>

class CUpgradeSteps {
public:
    using Special = std::function<bool(IDbRecordset *)>;

    struct Step {
        int from;        // exact version the step starts from; creation: below this
        int to;          // version after success
        bool creation;
        bool always;
        std::vector<const char *> sql;   // first one decides; empty = nothing to change
        Special special = nullptr;       // runs after the first statement's success

        bool RunsAt(int version) const { return creation ? version < from : version == from; }
    };

    struct Table {
        const char *name;
        int registered;   // the version the table registry records: the last step
        std::vector<Step> steps;
    };

    explicit CUpgradeSteps(std::vector<Table> tables);

    // Table names in any letter case.
    bool Owns(const char *table) const;
    int RegisteredVersion(const char *table) const;
    // Runs the table's steps from version on; returns the version reached. An
    // unknown table, or no recordset, keeps its version.
    int Upgrade(IDbRecordset *recordset, const char *table, int version) const;

    const std::vector<Table> &Tables() const { return m_tables; }

    // Told of each step of the tables upgraded on this thread while a scope
    // is open: before it runs, and after it raised the version, on the
    // step's connection.
    class IProgress {
    public:
        virtual void StepStarting(const char *table, int from, int to) = 0;
        virtual void StepDone(IDbRecordset *recordset, const char *table, int version) = 0;
        // The statement a killed run was in, of the step starting at from; -1
        // when no run was killed there.
        virtual int ResumeAt(IDbRecordset *recordset, const char *table, int from)
        {
            (void)recordset, (void)table, (void)from;
            return -1;
        }
        // Also called inside a row-changing statement's transaction with the
        // index after it (one past the last statement at the step's end).
        virtual void StatementStarting(IDbRecordset *recordset, const char *table, int from, int index)
        {
            (void)recordset, (void)table, (void)from, (void)index;
        }
        // The step's first statement failed: the run was not killed there.
        virtual void StepStopped(IDbRecordset *recordset, const char *table) { (void)recordset, (void)table; }
        // False while a table is made fresh: a killed run starts it anew, so
        // no statement is marked, and its statements are joined where they
        // can be (CFreshTablePlan).
        virtual bool Marks() const { return true; }
        // A statement failed where no expected answer explains it (index:
        // the statement; the step's function counts as the first past them),
        // in the module whose file is named.
        virtual void StatementFailed(const char *module, const char *table, int from, int index, uint32_t error)
        {
            (void)module, (void)table, (void)from, (void)index, (void)error;
        }

    protected:
        ~IProgress() = default;
    };
    class CProgressScope {
    public:
        explicit CProgressScope(IProgress *progress);
        ~CProgressScope();
        CProgressScope(const CProgressScope &) = delete;
        CProgressScope &operator=(const CProgressScope &) = delete;

    private:
        IProgress *m_previous;
    };

private:
    const Table *Find(const char *table) const;

    std::vector<Table> m_tables;
};

// The three kinds of step, for a module's step table.
namespace UpgradeStep {
// Creates the table when its version is below `below`; the version becomes `to`.
CUpgradeSteps::Step Create(int below, int to, std::initializer_list<const char *> sql,
                           CUpgradeSteps::Special special = nullptr);
CUpgradeSteps::Step At(int from, std::initializer_list<const char *> sql, CUpgradeSteps::Special special = nullptr);
CUpgradeSteps::Step Always(int from, std::initializer_list<const char *> sql = {},
                           CUpgradeSteps::Special special = nullptr);
// Turns the table's FLOAT columns among those named into DOUBLE, each keeping
// its NULL and default, and rounds what single precision left of them: money
// to cents, quantities to four places. Named columns that are not FLOAT stay
// as they are. The version rises when the change succeeds, or when there was
// nothing left to change; it stays when the table has none of the columns.
CUpgradeSteps::Step ToDouble(int from, const char *table, std::initializer_list<const char *> money,
                             std::initializer_list<const char *> quantities = {});
} // namespace UpgradeStep
