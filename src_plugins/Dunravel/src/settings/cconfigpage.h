// The page "加工单" of the local settings sheet: order numbering, the days
// the workspace loads, the old restoration text.
#pragma once

#include "settingspage.h"

#include "bus.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CConfigPage(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

private:
    PFN_BUS_SEND m_busSend;
    QCheckBox *m_autoNumber;
    QRadioButton *m_dayRule;
    QRadioButton *m_monthRule;
    QRadioButton *m_typedRule;
    QLineEdit *m_days;
    QCheckBox *m_oldMode;
};
