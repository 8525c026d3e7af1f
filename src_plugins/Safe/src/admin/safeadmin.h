// The administration the users module offers after login: the menu-bar
// entries, the role editor, the account of a staff member (opened and
// deleted by the staff register) and the change of the own password.
#pragma once

#include "bus.h"

#include <QString>

class CLoginProcedure;
class CRightRegistry;
class CRightsList;

class CSafeAdmin {
public:
    enum Command : int { CommandChangePassword = 2, CommandEditRoles = 3 };
    enum UserEditMode : int { UserEditDelete = 0, UserEditOpen = 1 };

    CSafeAdmin(PFN_BUS_SEND busSend, const CRightRegistry &registry, CRightsList &rights, CLoginProcedure &login);

    void SetSelf(MODULE_HANDLE self) { m_self = self; }

    void OnUserLogin();
    void OnHostCommand(int command, MODULE_HANDLE owner);
    void OnEditRoles();
    void OnUserEdit(const char *staffId, int mode);
    void OnChangePassword();
    // Saves what the password dialog accepted; true when the database took it.
    bool SavePassword(const QString &loginName, const QString &password);

private:
    void DeleteAccount(const QString &staffId);

    PFN_BUS_SEND m_busSend;
    const CRightRegistry &m_registry;
    CRightsList &m_rights;
    CLoginProcedure &m_login;
    MODULE_HANDLE m_self = nullptr;
};
