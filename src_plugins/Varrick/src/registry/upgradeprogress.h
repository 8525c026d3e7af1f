// One table's upgrade as it runs: stores the version in table parameter
// after every step that succeeded, so a run killed halfway goes on from
// there at the next start, and tells the run's status what is being done.
// While a step runs, a row of its own names the statement it is in, so a run
// killed inside a step resumes at that statement.
#pragma once

#include "upgradesteps.h"

#include <QString>

#include <functional>

class CUpgradeProgress : public CUpgradeSteps::IProgress {
public:
    using StepSink = std::function<void(int from, int to)>;

    // id: the table's version row, empty when it has none yet.
    CUpgradeProgress(const QString &table, const QString &id, int stored, StepSink onStep);

    void StepStarting(const char *table, int from, int to) override;
    void StepDone(IDbRecordset *recordset, const char *table, int version) override;
    int ResumeAt(IDbRecordset *recordset, const char *table, int from) override;
    void StatementStarting(IDbRecordset *recordset, const char *table, int from, int index) override;
    void StepStopped(IDbRecordset *recordset, const char *table) override;

    // Stores a version the table's owner reached without telling each step.
    void Store(IDbRecordset *recordset, int version);
    int Stored() const { return m_stored; }
    // A step of this table began and did not raise the version.
    bool StepFailed() const { return m_stepRunning; }

private:
    bool IsMine(const char *table) const;
    // The row in table parameter that marks the statement a step is in.
    QString MarkId() const;
    void ClearMark(IDbRecordset *recordset);

    QString m_table;
    QString m_id;
    int m_stored;
    StepSink m_onStep;
    bool m_stepRunning = false;
};
