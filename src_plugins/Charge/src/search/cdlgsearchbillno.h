// Search page "收费票据号查询": the receipts of one number, voided ones too.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchBillNo : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchBillNo(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    QLineEdit *m_number;
};
