// The patient module's page "患者管理" of the system settings sheet: record numbering and the other system parameters of patients.
#pragma once

#include "settingspage.h"

class CConfigPageSys : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPageSys(QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void *owner = nullptr;   // the module that registered the page
};
