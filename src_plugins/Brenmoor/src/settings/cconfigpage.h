// The patient module's page "患者管理" of the local settings sheet: this
// workstation's SysConfig options (patient list loading, caller list, file
// mode of the quick-lookup cache).
#pragma once

#include "settingspage.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CConfigPage : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPage(QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void *owner = nullptr;   // the module that registered the page

    QCheckBox *orderByNumber() const { return m_orderByNumber; }
    QRadioButton *allPatients() const { return m_allPatients; }
    QRadioButton *recentPatients() const { return m_recentPatients; }
    QLineEdit *recentDays() const { return m_recentDays; }
    QCheckBox *lastDoctorEmpty() const { return m_lastDoctorEmpty; }
    QCheckBox *caller() const { return m_caller; }
    QCheckBox *fileMode() const { return m_fileMode; }
    QPushButton *rebuildButton() const { return m_rebuild; }

private:
    void OnFileMode();
    void OnRebuild();

    QCheckBox *m_orderByNumber;
    QRadioButton *m_allPatients;
    QRadioButton *m_recentPatients;
    QLineEdit *m_recentDays;
    QCheckBox *m_lastDoctorEmpty;
    QCheckBox *m_caller;
    QCheckBox *m_fileMode;
    QPushButton *m_rebuild;
};
