// "每日门店营业额统计": one row per branch the user may see with its visits,
// first visits, new patients and takings over a range of days.
#pragma once

#include "chargestatwindow.h"

class CDlgChargeSection : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgChargeSection(CChargeModule &module);
    void Run();
};
