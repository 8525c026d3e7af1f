// The page "连接设置" of the local settings sheet: the database server's
// address and port, the two start-up flags, and the file server's address.
// One instance lives for the whole run; the settings sheet shows it.
#pragma once

#include "settingspage.h"

class CDbSettingsStore;
class CIpAddressEdit;
class QCheckBox;
class QLineEdit;
class QSpinBox;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    explicit CConfigPage(CDbSettingsStore &settings, QWidget *parent = nullptr);

    void Load() override;      // the controls from the settings and Config.xml
    bool OnApply() override;   // the controls into the settings, then Config.xml

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Changed();

    CDbSettingsStore &m_settings;
    CIpAddressEdit *m_server;
    QSpinBox *m_port;
    QCheckBox *m_autoStart;
    QCheckBox *m_keepAlive;
    CIpAddressEdit *m_fileServer;
    QLineEdit *m_filePort;
    QCheckBox *m_sameAddress;
};
