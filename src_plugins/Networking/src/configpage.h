// The page "网络通讯" of the local settings sheet: the transport, the local
// address to bind and, through "修改", the multicast group and port. It
// works on the module's settings in memory and writes Config.xml.
#pragma once

#include "netsettings.h"
#include "settingspage.h"

#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CConfigPage : public CSettingsPage {
    Q_OBJECT
public:
    using Getter = std::function<NetSettings()>;
    using Setter = std::function<void(const NetSettings &)>;
    // The private addresses of this computer; false when they cannot be listed.
    using AddressSource = std::function<bool(QStringList &addresses)>;

    CConfigPage(Getter get, Setter set, QWidget *parent = nullptr);

    void Load() override;
    bool OnApply() override;

    void SetAddressSource(AddressSource source) { m_addresses = std::move(source); }

    QRadioButton *multicastButton() const { return m_multicast; }
    QRadioButton *broadcastButton() const { return m_broadcast; }
    QRadioButton *directButton() const { return m_direct; }
    QLabel *groupLabel() const { return m_group; }
    QPushButton *changeButton() const { return m_change; }
    QComboBox *addressBox() const { return m_address; }

    static bool PrivateAddresses(QStringList &addresses);

private:
    void OnChangeGroup();
    void ShowGroup(const NetSettings &settings);
    void FillAddresses(const QString &bound);
    uint16_t CheckedMode() const;

    Getter m_get;
    Setter m_set;
    AddressSource m_addresses = &CConfigPage::PrivateAddresses;
    QRadioButton *m_multicast;
    QRadioButton *m_broadcast;
    QRadioButton *m_direct;
    QLabel *m_group;
    QPushButton *m_change;
    QComboBox *m_address;
};
