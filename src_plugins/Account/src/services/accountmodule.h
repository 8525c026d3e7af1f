// The cash journal and the salaries as the bus sees them: four tables with
// their upgrades, rights 810 and 813, the "财务中心" menu entries, the salary
// standard dialog other modules open and a worker's salary of a month.
#pragma once

#include "bus.h"

class CAccountModule {
public:
    static constexpr int kCommandCashJournal = 1;
    static constexpr int kCommandSalarySheet = 2;

    CAccountModule(PFN_BUS_SEND busSend, MODULE_HANDLE self);
    ~CAccountModule();   // the module's unload
    CAccountModule(const CAccountModule &) = delete;
    CAccountModule &operator=(const CAccountModule &) = delete;

    void OnHostInit();
    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnEditSalaryStandard(const char *worker);
    void OnGetMonthSalary(const SALARY_QUERY *query, double *salary);
    void OnTableUpgrade(const char *table, int32_t *version);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
};
