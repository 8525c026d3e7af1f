// Search page "医生与收款员查询": paid receipts of a doctor, assistant and cashier by day of pricing or time of payment.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchDoctor : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchDoctor(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // The three staff choices, "全部" first.
    void FillOptions() override;

protected:
    void InitPage() override;
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    void ShowTimes();

    QComboBox *m_dateKind;
    QDateTimeEdit *m_fromTime;
    QDateTimeEdit *m_toTime;
    QComboBox *m_doctor;
    QComboBox *m_assistant;
    QComboBox *m_cashier;
    WORKER_LIST m_workers;
};
