// "折扣原因统计": per cashier, the discount granted under each description
// (full price less the amount due) and how often, a "小计" per cashier and
// a "合计" last.
#pragma once

#include "chargestatwindow.h"

class CDlgReason : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgReason(CChargeModule &module);
    void Run();

    // Item data of cell (row, 0) on a cashier's subtotal row.
    static constexpr intptr_t kSubtotalRow = 3;

private:
    int AppendSubtotalRow();
    void WriteSubtotals();
};
