/*
 * Builds the network settings page and moves values between its controls and the module's
 * settings. Load takes a copy through the getter and fills the controls; OnApply takes a fresh
 * copy, changes the mode and bound address, hands it to the setter and saves it. The multicast
 * group and port take a separate path through CDlgBroadcast and are stored as soon as that dialog
 * is accepted. The address list comes from a replaceable source, which must be set before Load to
 * have an effect on it.
 */
#include "configpage.h"

#include "dlgbroadcast.h"
#include "messagebox.h"
#include "netaddress.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// These numbers are what settings.mode holds and what gets saved, so they must not be renumbered.
enum Mode : uint16_t { ModeDirect = 1, ModeMulticast = 2, ModeBroadcast = 3 };

const char kChooseAddress[] = "请选择一个地址！";

} // namespace

CConfigPage::CConfigPage(Getter get, Setter set, QWidget *parent)
    : CSettingsPage(parent), m_get(std::move(get)), m_set(std::move(set)),
      m_multicast(new QRadioButton(QString::fromUtf8("组播方式"), this)),
      m_broadcast(new QRadioButton(QString::fromUtf8("广播方式"), this)),
      m_direct(new QRadioButton(QString::fromUtf8("直连方式    该方式仅适用于以下情况："), this)),
      m_group(new QLabel(this)), m_change(new QPushButton(QString::fromUtf8("修改"), this)),
      m_address(new QComboBox(this))
{
    setWindowTitle(QString::fromUtf8("网络通讯"));
    auto *grid = new QGridLayout;
    grid->addWidget(m_multicast, 0, 0);
    grid->addWidget(m_group, 0, 1);
    grid->addWidget(m_change, 0, 2);
    grid->addWidget(m_broadcast, 1, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("绑定地址"), this), 2, 0);
    grid->addWidget(m_address, 2, 1);
    grid->addWidget(new QLabel(QString::fromUtf8("多网卡情况下，要选定一个明确的地址"), this), 3, 1, 1, 2);
    grid->addWidget(m_direct, 4, 0, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("1、客户端与通讯服务器运行在同一台电脑上；\n2、组播、广播方式都无效。"), this),
                    5, 0, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    connect(m_change, &QPushButton::clicked, this, &CConfigPage::OnChangeGroup);
    // clicked and activated fire on user action only, so setting the controls from Load does not
    // pass through these handlers.
    for (QRadioButton *button : {m_multicast, m_broadcast, m_direct})
        connect(button, &QRadioButton::clicked, this, [this] { SetModified(); });
    connect(m_address, &QComboBox::activated, this, [this] { SetModified(); });
}

// Appends to the list without clearing it. True with nothing added means that the adapters were
// listed but none has a private address.
bool CConfigPage::PrivateAddresses(QStringList &addresses)
{
    bool ok = false;
    for (const AdapterAddress &adapter : ListAdapterAddresses(ok))
        if (IsPrivateAddress(adapter.address))
            addresses.append(DottedAddress(adapter.address));
    return ok;
}

void CConfigPage::Load()
{
    const NetSettings settings = m_get();
    ShowGroup(settings);
    // No radio is checked for a mode the page never writes.
    for (QRadioButton *button : {m_multicast, m_broadcast, m_direct})
        button->setAutoExclusive(false);
    // While a radio button is auto-exclusive, Qt does not let the checked one of a group be
    // unchecked. Without switching that off, an unknown mode would leave the previous choice
    // showing.
    m_multicast->setChecked(settings.mode == ModeMulticast);
    m_broadcast->setChecked(settings.mode == ModeBroadcast);
    m_direct->setChecked(settings.mode == ModeDirect);
    for (QRadioButton *button : {m_multicast, m_broadcast, m_direct})
        button->setAutoExclusive(true);
    FillAddresses(settings.localAddress);
    SetModified();
}

void CConfigPage::ShowGroup(const NetSettings &settings)
{
    m_group->setText(QString::fromUtf8("组播地址: %1  端口: %2").arg(settings.groupAddress).arg(settings.port));
}

void CConfigPage::FillAddresses(const QString &bound)
{
    m_address->clear();
    QStringList addresses;
    m_addresses(addresses);
    addresses.sort();
    m_address->addItems(addresses);
    // A bound address that this computer no longer has gives -1, an empty selection, which OnApply
    // looks for.
    m_address->setCurrentIndex(addresses.indexOf(bound));
}

// With no radio checked the answer is broadcast, so applying the page replaces an unknown mode
// with 3.
uint16_t CConfigPage::CheckedMode() const
{
    if (m_multicast->isChecked())
        return ModeMulticast;
    return m_direct->isChecked() ? ModeDirect : ModeBroadcast;
}

bool CConfigPage::OnApply()
{
    NetSettings settings = m_get();
    settings.mode = CheckedMode();
    m_set(settings);
    // Direct mode ignores the address box and keeps the stored local address.
    if (settings.mode != ModeDirect) {
        // Only a real choice is demanded: two addresses and none selected stops here. One address
        // gives chosen = 0 and is taken; with none, 0 < 0 fails and localAddress stays.
        if (m_address->currentIndex() < 0 && m_address->count() > 1) {
            ShowMessageBox(QString::fromUtf8(kChooseAddress), QString());
            return false;
        }
        // With a single address the choice is obvious; with none the bound
        // address stays and the socket falls back on its own.
        const int chosen = m_address->currentIndex() >= 0 ? m_address->currentIndex() : 0;
        if (chosen < m_address->count())
            settings.localAddress = m_address->itemText(chosen);
        m_set(settings);
    }
    SaveNetSettings(settings);
    SetModified(false);
    return true;
}

void CConfigPage::OnChangeGroup()
{
    // Starts from the settings in memory, so a radio button clicked but not yet applied is not
    // saved along with the group.
    NetSettings settings = m_get();
    CDlgBroadcast dialog(settings.groupAddress, settings.port);
    if (dialog.exec() != QDialog::Accepted)
        return;
    settings.groupAddress = dialog.groupAddress();
    settings.port = dialog.port();
    m_set(settings);
    ShowGroup(settings);
    SaveNetSettings(settings);   // written at once, even if the sheet is cancelled
}
