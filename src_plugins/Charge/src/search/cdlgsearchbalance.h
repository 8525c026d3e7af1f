// Search page "患者收费余额查询": patients by their stored balance against a bound.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchBalance : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchBalance(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    QComboBox *m_operator;
    QLineEdit *m_value;
};
