// Layout and buttons of the password login dialog.
#include "dlglogin.h"

#include "loginoptions.h"
#include "messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Collects a login name and a password and leaves checking them to the caller. The constructor
// builds the widgets, then FillNames offers the names kept by CLoginOptions and preselects one.
// accept() closes the dialog only when both fields are filled, taking over the name and storing a
// changed role box on the way. The card button closes it as rejected with a flag set, which tells
// a switch to the card dialog from quitting.
CDlgLogin::CDlgLogin(CLoginOptions &options, const QString &initialName, QWidget *parent)
    : QDialog(parent), m_options(options)
{
    setWindowTitle(QStringLiteral("登录（初始用户名：975，密码：975）"));
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("loginName"));
    m_names->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the entries.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_selectRole = new QCheckBox(QStringLiteral("选择登录角色"), this);
    m_selectRole->setChecked(m_options.m_selectRoles);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名"), m_names);
    form->addRow(QStringLiteral("密码"), m_password);
    auto *login = new QPushButton(QStringLiteral("登录"), this);
    login->setDefault(true);
    auto *quit = new QPushButton(QStringLiteral("退出系统"), this);
    auto *remove = new QPushButton(QStringLiteral("去除"), this);
    auto *card = new QPushButton(QStringLiteral("刷卡登录"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {login, quit, remove, card})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_selectRole);
    layout->addLayout(buttons);

    connect(login, &QPushButton::clicked, this, &CDlgLogin::accept);
    connect(quit, &QPushButton::clicked, this, &CDlgLogin::reject);
    connect(remove, &QPushButton::clicked, this, &CDlgLogin::OnRemoveName);
    connect(card, &QPushButton::clicked, this, &CDlgLogin::OnCardLogin);

    FillNames(initialName);
    m_password->setFocus();
}

QString CDlgLogin::Password() const
{
    return m_password->text();
}

void CDlgLogin::FillNames(const QString &initialName)
{
    m_names->addItems(m_options.UserList());
    for (int i = 0; i < m_names->count(); ++i) {
        // The first entry that begins with the name wins, not the best match: with the entries
        // Anna and An, the name "an" selects Anna. An empty name matches the first entry.
        if (m_names->itemText(i).startsWith(initialName, Qt::CaseInsensitive)) {
            m_names->setCurrentIndex(i);
            return;
        }
    }
    m_names->addItem(initialName);
    m_names->setCurrentIndex(m_names->count() - 1);
}

void CDlgLogin::accept()
{
    if (m_password->text().isEmpty()) {
        m_password->setFocus();
        return;
    }
    // LoginName() returns this copy, so it stays empty when the dialog is left without a login.
    m_name = m_names->currentText();
    if (m_name.isEmpty()) {
        ShowMessageBox(QStringLiteral("请选择或输入登录名！"), QString());
        return;
    }
    if (m_selectRole->isChecked() != m_options.m_selectRoles) {
        m_options.m_selectRoles = m_selectRole->isChecked();
        m_options.SaveLoginOptions();
    }
    QDialog::accept();
}

// Whole entries, letter case ignored.
void CDlgLogin::OnRemoveName()
{
    // Read before the removal, because removing the current entry changes the text in the box.
    const QString typed = m_names->currentText();
    const int found = m_names->findText(typed, Qt::MatchFixedString);
    if (found < 0) {
        m_names->setEditText(QString());
        return;
    }
    m_names->removeItem(found);
    m_options.RemoveUser(typed);
}

void CDlgLogin::OnCardLogin()
{
    // Set before reject(), since the caller sees the same Rejected result as for quitting.
    m_cardPressed = true;
    reject();
}
