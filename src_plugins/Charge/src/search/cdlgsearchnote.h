// Search page "患者收费备注查询": receipts of the days whose note holds a text.
#pragma once

#include "chargesearchgridpage.h"

class CDlgSearchNote : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchNote(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    // "医保卡" and the phrases of class 17.
    void FillOptions() override;

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    QComboBox *m_note;
};
