// The treatment module's page "病历管理" of the system settings sheet: the
// caption of the custom record field and the defaults of the entry dialogs.
#pragma once

#include "settingspage.h"

class QCheckBox;
class QLineEdit;
struct TreatmentSettings;

class CConfigSys : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigSys(TreatmentSettings &settings, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    QLineEdit *customName() const { return m_customName; }
    QCheckBox *treatOver() const { return m_treatOver; }
    QCheckBox *mustType() const { return m_mustType; }

private:
    TreatmentSettings &m_settings;
    QLineEdit *m_customName;
    QCheckBox *m_treatOver;
    QCheckBox *m_mustType;
};
