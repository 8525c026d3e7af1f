// Checks of the password change, in the order the user is told about them.
#include "dlgmodifypwd.h"

#include "credentialcodec.h"
#include "messagebox.h"
#include "userrecord.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks for the old password, a new login name and the new password twice, and closes as accepted
// only when Refusal() finds nothing to object to. Refusal() runs its checks one after another and
// returns the text of the first that fails, which accept() shows while the dialog stays open.
// Nothing is written here: the caller fetches the new name and password after acceptance.
QLineEdit *Edit(QWidget *parent, const char *name, bool hidden)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (hidden)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// The user record is held by reference and read again at each confirmation, so it must outlive the
// dialog.
CDlgModifyPwd::CDlgModifyPwd(PFN_BUS_SEND busSend, CUserRecord &user, QWidget *parent)
    : QDialog(parent), m_busSend(busSend), m_user(user)
{
    setWindowTitle(QStringLiteral("修改密码"));
    m_oldPassword = Edit(this, "oldPassword", true);
    m_loginName = Edit(this, "loginName", false);
    m_password = Edit(this, "password", true);
    m_repeat = Edit(this, "repeat", true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码"), m_oldPassword);
    form->addRow(QStringLiteral("新用户名"), m_loginName);
    form->addRow(QStringLiteral("新密码"), m_password);
    form->addRow(QStringLiteral("确认密码"), m_repeat);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(new QPushButton(QStringLiteral("取消"), this), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgModifyPwd::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgModifyPwd::reject);
}

QString CDlgModifyPwd::NewLoginName() const { return m_loginName->text(); }
QString CDlgModifyPwd::NewPassword() const { return m_password->text(); }

void CDlgModifyPwd::accept()
{
    const QString refusal = Refusal();
    // Returning without QDialog::accept() keeps the dialog and its entries, so the user can
    // correct one field.
    if (!refusal.isEmpty()) {
        ShowMessageBox(refusal, QString());
        return;
    }
    QDialog::accept();
}

// Empty when the change may go ahead.
QString CDlgModifyPwd::Refusal() const
{
    // A card-only account has no password to give.
    const QString stored = m_user.GetPWD().trimmed();
    // With no stored hash the old password field must be left empty, and anything typed there is
    // refused. Otherwise the typed text is verified against the trimmed hash.
    const bool oldMatches = stored.isEmpty() ? m_oldPassword->text().isEmpty()
                                             : CCredentialCodec::VerifyPassword(stored, m_oldPassword->text());
    if (!oldMatches)
        return QStringLiteral("旧密码输入不正确!");
    if (m_password->text().isEmpty())
        return QStringLiteral("新密码不能为空!");
    if (m_password->text() != m_repeat->text())
        return QStringLiteral("新密码和确认密码不一致!");
    if (m_loginName->text().isEmpty())
        return QStringLiteral("新用户名不能为空!");
    // Comes last, so the bus is asked about the name only for a change that passed the checks on
    // the fields themselves.
    if (!CUserRecord::IsLoginNameFree(m_busSend, m_loginName->text(), m_user.GetUserID()))
        return QStringLiteral("已经存在该用户!");
    return QString();
}
