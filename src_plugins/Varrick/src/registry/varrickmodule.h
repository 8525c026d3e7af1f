// The table registry and data manager module as the bus sees it: it collects
// the modules' table descriptors while they start, upgrades their tables
// when the host starts, answers lookups, offers the data manager dialog,
// exports chosen patients, forwards progress lines of the maintenance runs
// to the dialog, and deletes the descriptors when the program ends.
#pragma once

#include "bus.h"
#include "datacommands.h"
#include "datalog.h"
#include "maintenanceruns.h"
#include "schemaupgrade.h"
#include "tableregistry.h"

class CVarrickModule {
public:
    static constexpr int kRightDataManager = 695;
    static constexpr int kCommandOpen = 1;

    explicit CVarrickModule(PFN_BUS_SEND busSend, MODULE_HANDLE self = nullptr);
    ~CVarrickModule();   // the module's unload
    CVarrickModule(const CVarrickModule &) = delete;
    CVarrickModule &operator=(const CVarrickModule &) = delete;

    void OnHostStart();
    void OnHostExit();
    void OnTableRegister(TABLE_DESC *desc);
    void OnTableGetList(intptr_t *list);
    void OnTableFindByName(const char *table, TABLE_DESC **found);
    void OnTableFindByCode(uint16_t code, TABLE_DESC **found);
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnExportPatients(const QStringList *patientIds);
    void OnTableProgress(const char *line);

    CTableRegistry &Registry() { return m_registry; }
    CSchemaUpgrade &Upgrade() { return m_upgrade; }
    CDataLog &Log() { return m_log; }
    CDataCommands &Commands() { return m_commands; }
    CMaintenanceRuns &Runs() { return m_runs; }

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
    CTableRegistry m_registry;
    CSchemaUpgrade m_upgrade;
    CDataLog m_log;
    CDataCommands m_commands;
    CMaintenanceRuns m_runs;   // last: its runs end before the rest goes
};
