// One table's upgrade as it runs: stores the version in table parameter
// after every step that succeeded, so a run killed halfway goes on from
// there at the next start, and tells the run's status what is being done.
// While a step runs, a row of its own names the statement it is in, so a run
// killed inside a step resumes at that statement. Runs take turns
// (CUpgradeTurn): a mark found by a run was left by one that was killed.
//
// A table made fresh (no version, not in the database) runs its steps in one
// go without those rows: a single mark says it is being made, and a run that
// finds it left by a killed one drops the half-made table and makes it anew.
#pragma once

#include "upgradesteps.h"

#include <QString>

#include <functional>

class CUpgradeProgress : public CUpgradeSteps::IProgress {
public:
    using StepSink = std::function<void(int from, int to)>;

    // id: the table's version row, empty when it has none yet.
    CUpgradeProgress(const QString &table, const QString &id, int stored, bool fresh, StepSink onStep);

    void StepStarting(const char *table, int from, int to) override;
    void StepDone(IDbRecordset *recordset, const char *table, int version) override;
    int ResumeAt(IDbRecordset *recordset, const char *table, int from) override;
    void StatementStarting(IDbRecordset *recordset, const char *table, int from, int index) override;
    void StepStopped(IDbRecordset *recordset, const char *table) override;
    bool Marks() const override { return !m_fresh; }
    void StatementFailed(const char *module, const char *table, int from, int index, uint32_t error) override;

    // Told each connection a step of this table runs on, before the step.
    void WatchSessions(std::function<void(IDbRecordset *)> watch) { m_watch = std::move(watch); }
    // A fresh table's mark, before its steps run.
    void Begin(IDbRecordset *recordset);
    // The version reached, stored once the owner is done; a fresh table's mark goes.
    void Finish(IDbRecordset *recordset, int version);
    // A run making the table fresh was killed: the table is only what it made.
    static bool LeftHalfMade(IDbRecordset *recordset, const QString &table);

    int Stored() const { return m_stored; }
    // A step of this table began and did not raise the version.
    bool StepFailed() const { return m_stepRunning; }
    // The server refused to make a trigger for its binary log (no SUPER and
    // log_bin_trust_function_creators off): no retry helps until it is set.
    bool TriggersRefusedForBinaryLog() const { return m_triggersRefused; }

private:
    bool IsMine(const char *table) const;
    // The row in table parameter that marks the statement a step is in.
    static QString MarkId(const QString &table);
    QString ClearMarkStatement() const;
    void ClearMark(IDbRecordset *recordset);
    void Store(IDbRecordset *recordset, int version);

    QString m_table;
    QString m_id;
    int m_stored;
    StepSink m_onStep;
    bool m_fresh;
    bool m_stepRunning = false;
    bool m_triggersRefused = false;
    std::function<void(IDbRecordset *)> m_watch;
};
