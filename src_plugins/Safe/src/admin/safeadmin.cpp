// Menu entries and the bus side of the administration dialogs.
#include "safeadmin.h"

#include "checkright.h"
#include "credentialcodec.h"
#include "dlg_role.h"
#include "dlg_user.h"
#include "dlgmodifypwd.h"
#include "loginprocedure.h"
#include "messagebox.h"
#include "navbutton.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kRightChangePassword = 11;
constexpr int kRightEditRoles = 660;
constexpr int kRightEditAccounts = 10;
constexpr uint16_t kMenuGroup = 1;

// 33 by 32 pictures of the two menu entries: a key and a group of people.
QPixmap EntryPicture(bool key)
{
    QPixmap pixmap(33, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 90), 1.5));
    if (key) {
        p.setBrush(QColor(230, 190, 60));
        p.drawEllipse(QRectF(4, 10, 12, 12));
        // The shaft starts at x 16, where the ring ends (4 + 12), and the tooth hangs from its
        // lower edge at y 18 (14 + 4).
        p.drawRect(QRectF(16, 14, 13, 4));
        p.drawRect(QRectF(24, 18, 3, 5));
    } else {
        p.setBrush(QColor(110, 160, 210));
        p.drawEllipse(QRectF(11, 4, 11, 11));
        p.drawRoundedRect(QRectF(7, 16, 19, 12), 5, 5);
    }
    return pixmap;
}

} // namespace

CSafeAdmin::CSafeAdmin(PFN_BUS_SEND busSend, const CRightRegistry &registry, CRightsList &rights,
                       CLoginProcedure &login)
    : m_busSend(busSend), m_registry(registry), m_rights(rights), m_login(login)
{
}

// Each entry carries m_self and a command number, the pair by which OnHostCommand later picks the
// dialog.
void CSafeAdmin::OnUserLogin()
{
    if (OffersNavEntry(m_busSend, kRightChangePassword)) {
        AddNavButton(m_busSend, NAV_BAR_MENU,
                     {"修改密码", "修改密码", nullptr, m_self, kMenuGroup, CommandChangePassword}, EntryPicture(true));
    }
    if (OffersNavEntry(m_busSend, kRightEditRoles)) {
        AddNavButton(m_busSend, NAV_BAR_MENU, {"角色权限", "角色权限", nullptr, m_self, kMenuGroup, CommandEditRoles},
                     EntryPicture(false));
    }
}

void CSafeAdmin::OnHostCommand(int command, MODULE_HANDLE owner)
{
    // Command numbers are this module's own, so one with another owner must not open a dialog
    // here, even if the number matches.
    if (owner != m_self)
        return;
    if (command == CommandChangePassword)
        OnChangePassword();
    else if (command == CommandEditRoles)
        OnEditRoles();
}

void CSafeAdmin::OnEditRoles()
{
    // Asked on each use, since the role editor can revoke rights after OnUserLogin has added the
    // entry.
    if (!CheckRight(m_busSend, kRightEditRoles, true))
        return;
    // The dialog gets the live rights list and the user's own role id, so saving that role changes
    // the user's rights during the session.
    CDlg_Role dialog(m_busSend, m_registry, m_rights, m_login.CurrentUser().m_roleId);
    dialog.exec();
}

void CSafeAdmin::OnUserEdit(const char *staffId, int mode)
{
    if (!staffId)
        return;
    const QString id = QString::fromUtf8(staffId);
    if (mode == UserEditDelete) {
        DeleteAccount(id);
    } else if (mode == UserEditOpen && CheckRight(m_busSend, kRightEditAccounts, true)) {
        // The dialog gets just a function that turns a card text into its code, so it needs no
        // knowledge of the login procedure.
        CDlg_User dialog(m_busSend, id, [this](const QString &card) { return m_login.CardCode(card); });
        dialog.exec();
    }
}

void CSafeAdmin::DeleteAccount(const QString &staffId)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // The login and its memberships go together.
    CTransactionGuard::RunAll(rs.Get(), {QStringLiteral("delete from _SAFE_PASSWORD where UserID=%1").arg(SqlQuote(staffId)),
                                         QStringLiteral("delete from _SAFE_SUBJECTTO where ID_USER=%1").arg(SqlQuote(staffId))});
}

void CSafeAdmin::OnChangePassword()
{
    if (!CheckRight(m_busSend, kRightChangePassword, true))
        return;
    CDlgModifyPwd dialog(m_busSend, m_login.CurrentUser());
    if (dialog.exec() != QDialog::Accepted)
        return;
    SavePassword(dialog.NewLoginName(), dialog.NewPassword());
}

// Writes the new login name and password hash to the account row first and to the user in memory
// after that, so a refused save leaves the session with the old ones.
bool CSafeAdmin::SavePassword(const QString &loginName, const QString &password)
{
    CUserRecord &user = m_login.CurrentUser();
    const QString stored = CTableRecord::StoredForm(loginName);   // as the account editor writes it
    const QString hash = CCredentialCodec::HashPassword(password);
    const QString userId = user.GetId();
    // The desk stays painted while the account waits for the server.
    CSaveWait wait(QApplication::activeWindow(), m_busSend);
    // An empty hash counts as a failure before anything is sent. Otherwise the lease, the
    // statement and a changed row are all needed, in this order, since each test relies on the one
    // before.
    const bool saved = !hash.isEmpty() && wait.Run([&] {
        CRecordsetLease rs(m_busSend);
        // A new hash always differs: no row changed means the account is gone.
        return rs
            && rs.Execute(QStringLiteral("UPDATE _SAFE_PASSWORD SET LOGNAME=%1,PWD=%2 WHERE id=%3")
                              .arg(SqlQuote(stored), SqlQuote(hash), SqlQuote(userId)))
            && rs->GetAffectedRows() > 0;
    });
    if (!saved) {
        // Server trouble has its own text; the general one is left for other failures, such as an
        // empty hash or an account row that is gone.
        ShowMessageBox(wait.ServerTrouble() ? wait.FailureText() : QStringLiteral("修改用户名密码失败!"), QString());
        return false;
    }
    ShowMessageBox(QStringLiteral("修改用户名密码成功!"), QString());
    // Brought up to date so that the next OnChangePassword starts from the new values.
    user.SetPWD(hash);
    user.SetLOGNAME(stored);
    return true;
}
