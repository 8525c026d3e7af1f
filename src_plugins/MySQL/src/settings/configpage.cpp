// While "same address" is ticked, every change of the page copies the
// database server's address into the file server's.
#include "configpage.h"

#include "dbsettingsstore.h"
#include "dbtexts.h"
#include "ipaddressedit.h"

#include "configxml.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Shows the stored connection settings as form controls and writes them back on Apply. Load fills
// the controls from the settings store and the configuration file and clears the modified mark;
// Changed sets the mark again when the user edits. OnApply gathers the controls, updates the
// store, saves, and clears the mark. The mark also decides in showEvent whether the page may be
// reloaded. The constant here is the file server's address before the configuration file is asked.
const char *const kDefaultFileServer = "127.0.0.1";
} // namespace

CConfigPage::CConfigPage(CDbSettingsStore &settings, QWidget *parent)
    : CSettingsPage(parent)
    , m_settings(settings)
    , m_server(new CIpAddressEdit(this))
    , m_port(new QSpinBox(this))
    , m_autoStart(new QCheckBox(QString::fromUtf8(DbText::kAutoStart), this))
    , m_keepAlive(new QCheckBox(QString::fromUtf8(DbText::kKeepAlive), this))
    , m_fileServer(new CIpAddressEdit(this))
    , m_filePort(new QLineEdit(this))
    , m_sameAddress(new QCheckBox(QString::fromUtf8(DbText::kSameAddress), this))
{
    setWindowTitle(QString::fromUtf8(DbText::kPageCaption));
    // A QSpinBox stops at 99 by default and clamps larger values, so the range must be set before
    // Load puts in a port such as 3306.
    m_port->setRange(0, 65535);
    m_filePort->setReadOnly(true);
    m_server->setObjectName(QStringLiteral("serverIP"));
    m_port->setObjectName(QStringLiteral("port"));
    m_autoStart->setObjectName(QStringLiteral("bAutoStart"));
    m_keepAlive->setObjectName(QStringLiteral("bKeepAlive"));
    m_fileServer->setObjectName(QStringLiteral("fileServerIP"));
    m_filePort->setObjectName(QStringLiteral("fileServerPort"));
    m_sameAddress->setObjectName(QStringLiteral("sameAddress"));

    auto *database = new QGroupBox(QString::fromUtf8(DbText::kDbServerGroup), this);
    auto *databaseForm = new QFormLayout(database);
    databaseForm->addRow(QString::fromUtf8(DbText::kServerAddress), m_server);
    databaseForm->addRow(QString::fromUtf8(DbText::kServerPort), m_port);
    databaseForm->addRow(m_autoStart);
    databaseForm->addRow(m_keepAlive);

    auto *files = new QGroupBox(QString::fromUtf8(DbText::kFileServerGroup), this);
    auto *filesForm = new QFormLayout(files);
    filesForm->addRow(QString::fromUtf8(DbText::kServerAddress), m_fileServer);
    filesForm->addRow(QString::fromUtf8(DbText::kServerPort), m_filePort);
    filesForm->addRow(m_sameAddress);
    filesForm->addRow(new QLabel(QString::fromUtf8(DbText::kFileServerNote), files));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(database);
    layout->addWidget(files);
    layout->addStretch();

    Load();
    // clicked and textEdited fire on user input only, so the setChecked and setText calls in Load
    // do not mark the page modified.
    connect(m_autoStart, &QCheckBox::clicked, this, &CConfigPage::Changed);
    connect(m_keepAlive, &QCheckBox::clicked, this, &CConfigPage::Changed);
    connect(m_sameAddress, &QCheckBox::clicked, this, &CConfigPage::Changed);
    connect(m_server, &QLineEdit::textEdited, this, &CConfigPage::Changed);
}

void CConfigPage::Load()
{
    const DbSettings settings = m_settings.Get();
    QString fileServer = QString::fromLatin1(kDefaultFileServer);
    ReadConfigValue(QStringLiteral("OFS"), QStringLiteral("IP"), fileServer);
    m_server->setText(settings.serverIP);
    m_port->setValue(settings.port);
    m_autoStart->setChecked(settings.autoStart);
    m_keepAlive->setChecked(settings.keepAlive);
    m_fileServer->setText(fileServer);
    m_filePort->setText(QString::fromLatin1(DbText::kFileServerPort));
    // The tick is not stored: it is worked out on each load and set when both addresses are the
    // same text.
    m_sameAddress->setChecked(fileServer == settings.serverIP);
    SetModified(false);
}

void CConfigPage::showEvent(QShowEvent *event)
{
    // Unsaved edits survive hiding and showing the page; without edits it is read again, since the
    // store may have been changed elsewhere meanwhile.
    if (!IsModified())
        Load();
    CSettingsPage::showEvent(event);
}

void CConfigPage::Changed()
{
    if (m_sameAddress->isChecked())
        m_fileServer->setText(m_server->text());
    SetModified();
}

bool CConfigPage::OnApply()
{
    // Starts from the stored settings so that fields without a control here keep their values.
    DbSettings settings = m_settings.Get();
    settings.serverIP = m_server->text();
    settings.port = m_port->value();
    settings.autoStart = m_autoStart->isChecked();
    settings.keepAlive = m_keepAlive->isChecked();
    m_settings.Set(settings);
    // The file server's address is written only if SaveDbConnect succeeded. On failure the
    // modified mark stays, though the store already holds the new values.
    if (!SaveDbConnect(settings)
        || !WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("IP"), m_fileServer->text()}})) {
        ShowWarning(ConfigNotSavedText(), windowTitle());
        return false;
    }
    SetModified(false);
    return true;
}
