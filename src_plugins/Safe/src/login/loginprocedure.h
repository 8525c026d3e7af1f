// The login: credentials by password or card until an active account is
// found or the user quits, then the role, then (for the user of this
// workstation) the role's rights and the PM_USER_LOGIN broadcast. The same
// procedure fills the authorising second user.
#pragma once

#include "bus.h"
#include "installationkey.h"
#include "userrecord.h"

class CLoginOptions;
class CRightsList;

class CLoginProcedure {
public:
    CLoginProcedure(PFN_BUS_SEND busSend, CLoginOptions &options, CRightsList &rights);

    bool RunLogin(bool forAuthoriser);
    bool LoginByPassword(CUserRecord &user, const QString &loginName, const QString &password);
    bool LoginByCard(CUserRecord &user, const QString &cardText);
    // The card code as stored for a card text; empty without the key.
    QString CardCode(const QString &cardText);

    CUserRecord &CurrentUser() { return m_user; }
    CUserRecord &Authoriser() { return m_authoriser; }

private:
    enum class Pass { LoggedIn, Failed, Switched, Quit };
    Pass AskCredentials(CUserRecord &user);
    bool ChooseRole(CUserRecord &user);
    void TakeRememberedRole(CUserRecord &user, const QString &remembered);
    void LoadRightsAndAnnounce();
    void ShowAutoBackupFailure();
    enum class Found { NoDatabase, No, Yes };
    Found FindAccount(CUserRecord &user, const QString &sql, const QString *password);
    void ShowLoginFailure(const QString &retryText);

    PFN_BUS_SEND m_busSend;
    CLoginOptions &m_options;
    CRightsList &m_rights;
    CInstallationKey m_key;
    CUserRecord m_user;
    CUserRecord m_authoriser;
};
