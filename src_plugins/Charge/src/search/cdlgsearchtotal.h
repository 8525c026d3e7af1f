// Search page "患者收费总额查询": patients whose total paid lies between two bounds.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchTotal : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchTotal(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    QLineEdit *m_low;
    QLineEdit *m_high;
};
