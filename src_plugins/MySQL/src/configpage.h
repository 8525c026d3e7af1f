// The page "连接设置" of the local settings sheet: the database server's
// address and port, the two start-up flags, and the file server's address.
// One instance lives for the whole run; the settings sheet shows it.
#pragma once

#include <QWidget>

class CDbSettingsStore;
class CIpAddressEdit;
class QCheckBox;
class QLineEdit;
class QSpinBox;

class CConfigPage : public QWidget {
    Q_OBJECT
public:
    explicit CConfigPage(CDbSettingsStore &settings, QWidget *parent = nullptr);

    void Load();      // the controls from the settings and Config.xml
    bool OnApply();   // the controls into the settings, then Config.xml
    bool IsModified() const { return m_modified; }

signals:
    void Modified();   // the user changed something: the sheet enables Apply

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Changed();

    CDbSettingsStore &m_settings;
    bool m_modified = false;
    CIpAddressEdit *m_server;
    QSpinBox *m_port;
    QCheckBox *m_autoStart;
    QCheckBox *m_keepAlive;
    CIpAddressEdit *m_fileServer;
    QLineEdit *m_filePort;
    QCheckBox *m_sameAddress;
};
