// The table repair and data maintenance runs of the data manager. Each run
// works on a thread of its own, so the dialog stays responsive; its lines go
// to the dialog's log, which hands them to the user-interface thread. The
// maintenance run broadcasts PM_TABLE_MAINTAIN on its thread: every owner's
// handler runs there, one after the other, reporting with PM_TABLE_PROGRESS.
#pragma once

#include "tableregistry.h"

#include <thread>
#include <vector>

class CDataLog;

class CMaintenanceRuns {
public:
    CMaintenanceRuns(PFN_BUS_SEND busSend, const CTableRegistry &registry, CDataLog &log);
    ~CMaintenanceRuns();   // waits for the runs still going
    CMaintenanceRuns(const CMaintenanceRuns &) = delete;
    CMaintenanceRuns &operator=(const CMaintenanceRuns &) = delete;

    // A second press while a run goes starts a second, independent run.
    void StartRepair();
    void StartMaintenance();
    // Waits for every run started so far: the module's code and the
    // registry's descriptors must outlive them.
    void Wait();

    void Repair();
    void Maintain();

private:
    PFN_BUS_SEND m_busSend;
    const CTableRegistry &m_registry;
    CDataLog &m_log;
    std::vector<std::thread> m_threads;
};
