// The users module as the bus sees it: the rights registry and the right
// check, its four tables and their upgrade, the login at start-up, the
// close-system dialog and the questions about the logged-in user.
#pragma once

#include "bus.h"
#include "loginoptions.h"
#include "loginprocedure.h"
#include "rightregistry.h"
#include "rightslist.h"
#include "safeadmin.h"
#include "safeschema.h"

#include <QString>

class CSafeModule {
public:
    explicit CSafeModule(PFN_BUS_SEND busSend);
    ~CSafeModule();   // the module's unload
    CSafeModule(const CSafeModule &) = delete;
    CSafeModule &operator=(const CSafeModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnHostExit();
    // The login; skipped when an earlier handler already refused the start.
    void OnHostStart(int32_t *proceed);
    void OnHostCloseQuery(uint8_t *close);
    void OnRightRegister(const RIGHT_ITEM *item);
    void OnRightCheck(int right, int32_t *held);
    void OnUserGetId(QString *userId);
    void OnUserGetRoleName(QString *roleName);
    void OnTableUpgrade(const char *table, int32_t *version);
    // The authorising second user.
    void OnAuthorize(int32_t *granted);
    void OnClearAuthorizer();
    void OnAuthorizerHasRight(int right, int32_t *held);
    void OnGetAuthorizerId(QString *userId);

    // The login's last step: the rights of the chosen role (none for a user
    // without a role). False when no recordset was lent or the query failed.
    bool LoadRoleRights(const QString &roleId);

    CRightRegistry &Registry() { return m_registry; }
    CRightsList &Rights() { return m_rights; }
    CLoginOptions &Options() { return m_options; }
    CLoginProcedure &Login() { return m_login; }
    CSafeAdmin &Admin() { return m_admin; }

private:
    void RegisterOwnRights();
    void RegisterTables();

    PFN_BUS_SEND m_busSend;
    CRightRegistry m_registry;
    CRightsList m_rights;
    CLoginOptions m_options;
    CLoginProcedure m_login;
    CSafeSchema m_schema;
    CSafeAdmin m_admin;
};
