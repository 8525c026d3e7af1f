// What the charge module gives the hosts of other windows: the monthly
// income of the annual statistic, the reminder tab of plan items due in the
// coming week, and the charge-item message task (kind 300).
#pragma once

#include "bus.h"

class CGridCtrl;

class CChargeReports {
public:
    static constexpr int kIncomeKind = 1;
    static constexpr int kSmsTaskKind = 300;
    static constexpr const char *kPlanTab = "最近计划治疗";

    CChargeReports(PFN_BUS_SEND busSend, MODULE_HANDLE self) : m_busSend(busSend), m_self(self) {}

    // PM_STAT_QUERY_ANNUAL: twelve rows "1月" … "12月", one value per year asked.
    void SumYearIncome(const STAT_QUERY *query, STAT_MONTH_ROWS *rows);
    // PM_REMIND_FILL_TAB for kPlanTab; showAlias names an item by its alias.
    void FillPlanReminders(CGridCtrl *grid, const char *tabName, bool showAlias);
    // PM_SMS_RUN_TASK: "days&name;name;" greets the patients of the receipts
    // dated that many days ago that hold one of the named items.
    void RunSmsTask(const SMS_TASK *task);

private:
    PFN_BUS_SEND m_busSend;
    MODULE_HANDLE m_self;
};
