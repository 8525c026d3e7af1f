// Branches come from the Server children of LoginServers (attributes name and
// ip); the entry whose ip is the current server is preselected.
#include "dlgselectserver.h"

#include "dbtexts.h"

#include "configxml.h"
#include "messagebox.h"
#include "trace.h"
#include "xmldomopt.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Fills a combo box with the branches of the configuration file and keeps the address of the one
// the user accepts. Each entry carries its address as item data, which accept copies into
// m_chosen; until then, and after Cancel, ChosenServer returns an empty string. If the file cannot
// be read or lists no branches, the box stays empty and accept can only ask for a choice.
CDlgSelectServer::CDlgSelectServer(const QString &currentServer, QWidget *parent)
    : QDialog(parent)
    , m_current(currentServer)
    , m_branches(new QComboBox(this))
{
    setWindowTitle(QString::fromUtf8(DbText::kChooserCaption));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QString::fromUtf8(DbText::kChooserOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(QString::fromUtf8(DbText::kChooserCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSelectServer::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgSelectServer::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(DbText::kChooserPrompt), this));
    layout->addWidget(m_branches);
    layout->addWidget(buttons);
    LoadBranches();
}

void CDlgSelectServer::LoadBranches()
{
    m_branches->setCurrentIndex(-1);
    CXmlDomOpt xml;
    if (!CXmlDomOpt::IsInitialComSuccess()) {
        Trace("xmlopt.IsInitialComSuccess() not success!\n");
        return;
    }
    if (!xml.LoadFile(ConfigXmlPath()))
        return;
    const XmlNode servers = xml.SelectNode(QStringLiteral("LoginServers"));
    if (servers.isNull())
        return;
    const int count = xml.CountChildren(servers, QStringLiteral("Server"));
    int selected = -1;
    // FindChild is asked with positions from 1 to count, not from 0.
    for (int i = 1; i <= count; ++i) {
        const XmlNode server = xml.FindChild(servers, QStringLiteral("Server"), i);
        QString name;
        QString ip;
        xml.GetAttribute(server, QStringLiteral("name"), name);
        xml.GetAttribute(server, QStringLiteral("ip"), ip);
        m_branches->addItem(name, ip);
        // The entry just added sits at count() - 1: after the third one that is 2. If several
        // branches share the address, the last wins.
        if (ip == m_current)
            selected = m_branches->count() - 1;
    }
    // Set after the loop because QComboBox makes the first entry added to an empty box current; -1
    // undoes that, so without a match the user has to choose.
    m_branches->setCurrentIndex(selected);
    xml.Close();
}

void CDlgSelectServer::accept()
{
    if (m_branches->currentIndex() < 0) {
        ShowMessageBox(QString::fromUtf8(DbText::kChooseBranch), QString());
        return;
    }
    m_chosen = m_branches->currentData().toString();
    QDialog::accept();
}
