// The date range page of the export, import and clean-up wizards. A range
// covers whole days: from the start of its first day to the end of its last,
// so that export, import and clean-up of one range take the same rows.
#pragma once

#include "datafile.h"
#include "datapage.h"

class QDateEdit;
class QRadioButton;

class CPickDate : public CDataPage {
    Q_OBJECT
public:
    explicit CPickDate(int operation, QWidget *parent = nullptr);

    // Begin invalid when "不限定日期范围" was ticked.
    DATA_RANGE Range() const;
    bool IsUnlimited() const { return m_unlimited; }
    QRadioButton *Limited() const { return m_limitedRadio; }
    QRadioButton *Unlimited() const { return m_unlimitedRadio; }
    QDateEdit *StartEdit() const { return m_startEdit; }
    QDateEdit *EndEdit() const { return m_endEdit; }

    void initializePage() override;
    bool validatePage() override;

private:
    void EnablePickers();

    QRadioButton *m_limitedRadio;
    QRadioButton *m_unlimitedRadio;
    QDateEdit *m_startEdit;
    QDateEdit *m_endEdit;
    QDate m_start;
    QDate m_end;
    bool m_unlimited = false;
};
