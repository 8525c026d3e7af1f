// Search page "患者收费金额查询": receipts whose paid amount lies between two bounds, paid within the days.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchFee : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchFee(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    QLineEdit *m_low;
    QLineEdit *m_high;
};
