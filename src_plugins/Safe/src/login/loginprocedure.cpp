// The passes of the login. A failed check has told the user and leads to
// the same kind of dialog again; cancelling the role choice leads back to
// the credentials.
#include "loginprocedure.h"

#include "autobackupmarker.h"
#include "credentialcodec.h"
#include "dlglogin.h"
#include "dlglogincard.h"
#include "dlgselectrole.h"
#include "loginoptions.h"
#include "messagebox.h"
#include "recordsetlease.h"
#include "rightslist.h"
#include "safetexts.h"
#include "sqlquote.h"

#include <QCoreApplication>

// Takes a user from the credentials through the role choice to the loaded rights. RunLogin repeats
// AskCredentials and ChooseRole until both succeed or the user quits; LoginByPassword and
// LoginByCard differ in their query and share FindAccount, which fills the user record. An
// authoriser goes through the same passes into a separate record, but gets no rights loaded and
// causes no login broadcast. The options passed in decide which dialog appears and whether the
// role is asked for, and the passes change them.
CLoginProcedure::CLoginProcedure(PFN_BUS_SEND busSend, CLoginOptions &options, CRightsList &rights)
    : m_busSend(busSend), m_options(options), m_rights(rights), m_key(busSend)
{
}

bool CLoginProcedure::RunLogin(bool forAuthoriser)
{
    CUserRecord &user = forAuthoriser ? m_authoriser : m_user;
    for (;;) {
        const Pass pass = AskCredentials(user);
        if (pass == Pass::Quit)
            return false;
        // Failed and Switched both start another pass; the difference lies in m_cardLogin, which a
        // switch has already changed.
        if (pass != Pass::LoggedIn)
            continue;
        // Set before the role choice, so that after cancelling it the password dialog offers the
        // name just used. An authoriser leaves it untouched.
        if (!forAuthoriser)
            m_options.m_lastUsername = user.GetLOGNAME();
        if (ChooseRole(user))
            break;
    }
    if (!forAuthoriser) {
        LoadRightsAndAnnounce();
        ShowAutoBackupFailure();
    }
    return true;
}

// Until an automatic backup succeeds again, every login says the last one failed.
void CLoginProcedure::ShowAutoBackupFailure()
{
    const QString reason = AutoBackupMarker::Read(AutoBackupMarker::AutoFolder(QCoreApplication::applicationDirPath()));
    if (!reason.isEmpty())
        ShowMessageBox(SafeTexts::AutoBackupFailed(reason), QString(), QMessageBox::Ok, QMessageBox::Warning);
}

CLoginProcedure::Pass CLoginProcedure::AskCredentials(CUserRecord &user)
{
    if (m_options.m_cardLogin) {
        CDlgLoginCard dialog(CARD_MODE_LOGIN, &m_options);
        if (dialog.exec() == QDialog::Accepted)
            return LoginByCard(user, dialog.CardText()) ? Pass::LoggedIn : Pass::Failed;
        if (!dialog.PasswordLoginPressed())
            return Pass::Quit;
        // Changed in memory only; it reaches the file when SaveLoginOptions next runs.
        m_options.m_cardLogin = false;
        return Pass::Switched;
    }
    CDlgLogin dialog(m_options, m_options.m_lastUsername);
    if (dialog.exec() == QDialog::Accepted)
        return LoginByPassword(user, dialog.LoginName(), dialog.Password()) ? Pass::LoggedIn : Pass::Failed;
    if (!dialog.CardLoginPressed())
        return Pass::Quit;
    m_options.m_cardLogin = true;
    return Pass::Switched;
}

bool CLoginProcedure::ChooseRole(CUserRecord &user)
{
    const QString remembered = m_options.RememberedRole(user.GetUserID());
    if (m_options.m_selectRoles) {
        CDlgSelectRole dialog(m_busSend, user, remembered, m_options);
        return dialog.exec() == QDialog::Accepted;
    }
    TakeRememberedRole(user, remembered);
    return true;
}

// The first role whose id lies within the remembered text, else the first.
void CLoginProcedure::TakeRememberedRole(CUserRecord &user, const QString &remembered)
{
    // Cleared first, so that no role from an earlier pass survives when the query below brings
    // nothing.
    user.m_roleId.clear();
    user.m_roleName.clear();
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        const QString sql = QStringLiteral("select _SAFE_ROLE.id as id,name from _SAFE_ROLE, _SAFE_SUBJECTTO "
                                           "where _SAFE_SUBJECTTO.id_role=_SAFE_ROLE.id and _SAFE_SUBJECTTO.id_user=%1")
                                .arg(SqlQuote(user.GetUserID()));
        // Covers a failed query as well as a user without roles. The login then goes on with an
        // empty role.
        if (rs.Query(sql) <= 0)
            return;
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const QString id = rs.Field("id");
            // With roles 3, 7 and 9 and "7" remembered, 3 is taken provisionally and then replaced
            // by 7, which ends the loop. With "5" remembered, 3 stays.
            if (user.m_roleId.isEmpty() || (!id.isEmpty() && remembered.contains(id))) {
                const bool found = !id.isEmpty() && remembered.contains(id);
                user.m_roleId = id;
                user.m_roleName = rs.Field("name");
                if (found)
                    break;
            }
        }
    }
    // Stands outside the block above, so the recordset lease has ended before the file is written.
    if (!user.m_roleId.isEmpty() && user.m_roleId != remembered)
        m_options.RememberRole(user.GetUserID(), user.m_roleId);
}

// Without a recordset the login stands, without rights and without the
// broadcast.
void CLoginProcedure::LoadRightsAndAnnounce()
{
    {
        CRecordsetLease rs(m_busSend);
        if (!rs)
            return;
        // Runs before the broadcast, so receivers find the rights of the new role in place. The
        // lease is given back in between.
        m_rights.LoadForRole(rs.Get(), m_user.m_roleId);
    }
    BusSend<PM_USER_LOGIN>(m_busSend, 0, 0);
}

bool CLoginProcedure::LoginByPassword(CUserRecord &user, const QString &loginName, const QString &password)
{
    const QString sql =
        QStringLiteral("select * from _SAFE_PASSWORD where LOGNAME=%1 and bActive=1")
            .arg(SqlQuote(CTableRecord::StoredForm(loginName)));
    const Found found = FindAccount(user, sql, &password);
    // Only a real miss brings this message; a missing recordset says nothing about the name or
    // password.
    if (found == Found::No)
        ShowLoginFailure(QStringLiteral("用户名密码错误，请重试"));
    return found == Found::Yes;
}

bool CLoginProcedure::LoginByCard(CUserRecord &user, const QString &cardText)
{
    const QString code = CardCode(cardText);
    // An empty code must not reach the query: accounts without a card can hold an empty card
    // column, as the initial account does, and would match.
    if (code.isEmpty())
        return false;
    const QString sql = QStringLiteral("select * from _SAFE_PASSWORD where card=%1 and bActive=1").arg(SqlQuote(code));
    // The null password makes FindAccount accept the first row without verifying a hash.
    const Found found = FindAccount(user, sql, nullptr);
    if (found == Found::No)
        ShowLoginFailure(QStringLiteral("找不到该磁卡用户，请重试"));
    return found == Found::Yes;
}

// With every account deactivated no retry can succeed: say so instead.
void CLoginProcedure::ShowLoginFailure(const QString &retryText)
{
    // Stays true without a recordset, and a failed query counts as true as well, so only a query
    // that found no active account changes the message.
    bool anyActive = true;
    {
        CRecordsetLease rs(m_busSend);
        if (rs)
            anyActive = rs.Query(QStringLiteral("select id from _SAFE_PASSWORD where bActive=1 limit 1")) != 0;
    }
    ShowMessageBox(anyActive ? retryText : SafeTexts::NoUsableAccount(), QString());
}

QString CLoginProcedure::CardCode(const QString &cardText)
{
    return CCredentialCodec::CardCode(m_key.Get(), cardText);
}

// The first row found (and, for a password, whose hash verifies) fills the
// record. An unknown name costs one verification too. A failed query counts
// as no row.
CLoginProcedure::Found CLoginProcedure::FindAccount(CUserRecord &user, const QString &sql, const QString *password)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return Found::NoDatabase;
    const bool rows = rs.Query(sql) > 0;
    if (!rows && password)
        CCredentialCodec::VerifyNothing(*password);
    // Several rows may carry the same login name; a row whose hash does not verify is passed over
    // and the next one tried.
    for (; rows && !rs->IsEOF(); rs->MoveNext()) {
        if (password && !CCredentialCodec::VerifyPassword(rs.Field("PWD"), *password))
            continue;
        user.m_pRecordset = rs.Get();
        user.CopyRow();
        // The lease ends on return, so the record must not keep pointing at the recordset; CopyRow
        // has taken what it needs by then.
        user.m_pRecordset = nullptr;
        return Found::Yes;
    }
    return Found::No;
}
