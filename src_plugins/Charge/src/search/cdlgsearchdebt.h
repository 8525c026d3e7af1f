// Search page "单次欠费查询": receipts of the days paid short, optionally with a text in the note.
#pragma once

#include "chargesearchgridpage.h"

class QCheckBox;

class CDlgSearchDebt : public CChargeSearchGridPage {
    Q_OBJECT

public:
    explicit CDlgSearchDebt(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void FillOptions() override;

protected:
    bool ReadFilters(ChargeSearchQueries::Filters &filters) override;

private:
    void EnableNote();

    QCheckBox *m_withNote;
    QComboBox *m_note;
};
