// "欠费明细统计": the lines of the paid receipts of a range of days that
// still owe something, one row each with the receipt, its staff, the patient
// and the amount owed. A row click makes its patient current.
#pragma once

#include "chargestatwindow.h"

#include <memory>

class CGridRowLook;
struct NM_GRIDVIEW;

class CDlgDebtLog : public CChargeStatWindow
{
    Q_OBJECT

public:
    explicit CDlgDebtLog(CChargeModule &module);

    void Query();

private:
    void BuildHeader();
    void OnGridNotify(const NM_GRIDVIEW &nm);
    int Column(int withoutBranch) const { return withoutBranch == 0 || !m_headOffice ? withoutBranch : withoutBranch + 1; }

    bool m_headOffice = false;
    std::shared_ptr<const CGridRowLook> m_rowLook;
};
