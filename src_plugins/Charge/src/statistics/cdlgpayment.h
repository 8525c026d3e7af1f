// "缴费方式统计": what the receipts of a range of days took in by each way of
// payment, bank card and the custom methods split by their notes.
#pragma once

#include "chargestatwindow.h"

class CDlgPayment : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgPayment(CChargeModule &module);
    void Run();
};
