// "收费统计表": per doctor (the receipt's server), day or month, the
// receivable, the debt paid back, the amount received and the received
// amount by payment method (cash, bank card, member card and each enabled
// configurable method), with a row "合计". Amounts are summed in double.
#pragma once

#include "moneyreport.h"

class CReportCharge : public CMoneyReport {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CReportCharge(QWidget *parent = nullptr);

protected:
    void OnInitialUpdate() override;

private:
    void AddMethodColumns();
    void Fill();
};
