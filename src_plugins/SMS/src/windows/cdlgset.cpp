// See cdlgset.h.
#include "cdlgset.h"

#include "savepass.h"
#include "smsdata.h"
#include "smsgateway.h"
#include "smsmodule.h"

#include "configxml.h"
#include "messagebox.h"
#include "savewait.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the message settings in a form and stores them in two places: the gateway address and the
// sending-station switch through the configuration, the account and template values through
// SmsData. The constructor fills the fields from the module, and the save button wakes on the
// first edit. accept() writes in a fixed order, gateway, station, then the remaining settings, and
// stops at the first failure with the dialog still open.
QLineEdit *AddEdit(QFormLayout *form, const char *label, const QString &value, const char *name)
{
    auto *edit = new QLineEdit(value);
    edit->setObjectName(QLatin1String(name));
    form->addRow(QString::fromUtf8(label), edit);
    return edit;
}

} // namespace

CDlgSet::CDlgSet(CSmsModule &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setWindowTitle(QStringLiteral("短信相关设置"));
    setObjectName(QStringLiteral("CDlgSet"));
    // Runs before Settings() is read, so the fields show the values as they stand after this load.
    m_module.Lists().LoadSmsList(true);
    const SmsSettings settings = m_module.Lists().Settings();
    auto *layout = new QVBoxLayout(this);
    m_sender = new QCheckBox(QStringLiteral("将本机设为短信主机，需要注意："));
    m_sender->setObjectName(QStringLiteral("sendingStation"));
    m_sender->setChecked(m_module.IsSendingStation());
    layout->addWidget(m_sender);
    layout->addWidget(new QLabel(QStringLiteral("1、如果设置为短信主机，就表示由该电脑进行实际的短信发送，要求这台电脑能上网\n"
                                                "2、一般一个门诊只需一台电脑设置为短信主机\n3、该设置重启本软件后生效")));
    auto *account = new QFormLayout;
    m_user = AddEdit(account, "用户名", settings.user, "gatewayUser");
    m_password = AddEdit(account, "密码", settings.password, "gatewayPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_gateway = AddEdit(account, "短信网关地址", CSmsGateway::ConfiguredHost(), "gatewayHost");
    layout->addLayout(account);
    layout->addWidget(new QLabel(QStringLiteral("用户名、密码由Morvex短信平台分配，开通短信账户的用户请向Morvex公司索取")));
    auto *group = new QGroupBox(QStringLiteral("模板参数设置"));
    auto *tags = new QFormLayout(group);
    m_hospital = AddEdit(tags, "医院名称(<Hospital>)", settings.hospital, "hospitalName");
    m_phone = AddEdit(tags, "预约电话(<Tel>)", settings.phone, "bookingPhone");
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox;
    m_save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_save->setEnabled(false);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSet::reject);
    layout->addWidget(buttons);
    for (QLineEdit *edit : {m_user, m_password, m_hospital, m_phone, m_gateway})
        connect(edit, &QLineEdit::textEdited, m_save, [this] { m_save->setEnabled(true); });
    connect(m_sender, &QCheckBox::clicked, m_save, [this] { m_save->setEnabled(true); });
}

void CDlgSet::accept()
{
    const CSavePass pass(this);
    if (!pass)
        return;
    // The sending station reads the address when it starts.
    const QString gateway = m_gateway->text().trimmed();
    // This has to stay the first write, because its failure message says that nothing was saved.
    // An unchanged address is not written, and blanks around it do not count as a change.
    if (gateway != CSmsGateway::ConfiguredHost() && !WriteConfigValues(QStringLiteral("SMS"), {{QStringLiteral("Gateway"), gateway}})) {
        ShowMessageBox(QStringLiteral("短信网关地址保存失败，未保存任何设置！"), windowTitle());
        return;
    }
    // Only a real change reaches SetSendingStation, so saving other fields neither starts nor
    // stops the sender.
    if (m_sender->isChecked() != m_module.IsSendingStation()) {
        m_module.SetSendingStation(m_sender->isChecked());
        const QString value = m_sender->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
        if (!WriteConfigValues(QStringLiteral("SMS"), {{QStringLiteral("bSender"), value}})) {
            ShowMessageBox(ConfigNotSavedText(), windowTitle());
            return;
        }
    }
    SmsSettings stored = m_module.Lists().Settings();
    // The values are matched by position and all four are text, so a swapped pair would compile
    // unnoticed. They are taken from the fields here because the save step runs off the interface
    // thread, where widgets must not be touched.
    const SmsSettings wanted{m_user->text(), m_password->text(), m_hospital->text(), m_phone->text()};
    CSaveWait wait(this, m_module.BusSend());
    const bool saved = wait.Run([&] { return SmsData::SaveSettings(m_module.BusSend(), wanted, stored); });
    // The rows stored before a failure are the module's settings either way.
    m_module.Lists().SetSettings(stored);
    if (!saved) {
        ShowMessageBox(wait.FailureText(), windowTitle());
        return;
    }
    QDialog::accept();
}
