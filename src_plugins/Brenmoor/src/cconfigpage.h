// The patient module's page "患者管理" of the local settings sheet: this workstation's SysConfig options.
#pragma once

#include "settingspage.h"

class CConfigPage : public CSettingsPage {
    Q_OBJECT

public:
    explicit CConfigPage(QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void *owner = nullptr;   // the module that registered the page
};
