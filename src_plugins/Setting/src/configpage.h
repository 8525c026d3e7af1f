// The settings service's own page "其他" of the system sheet: the chain-mode
// switch, kept as the system parameter IsChainMode.
#pragma once

#include "bus.h"
#include "settingspage.h"

class QCheckBox;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CConfigPage(PFN_BUS_SEND busSend, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;   // writes only a changed value

    QCheckBox *chainMode() const { return m_chainMode; }

private:
    int StoredChainMode() const;

    PFN_BUS_SEND m_busSend;
    QCheckBox *m_chainMode;
};
