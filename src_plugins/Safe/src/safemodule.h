// The users module as the bus sees it. So far it keeps the rights registry
// and answers the right check; users, roles and the login build on the
// rights list it holds.
#pragma once

#include "bus.h"
#include "rightregistry.h"
#include "rightslist.h"

#include <QString>

class CSafeModule {
public:
    explicit CSafeModule(PFN_BUS_SEND busSend);
    ~CSafeModule();   // the module's unload
    CSafeModule(const CSafeModule &) = delete;
    CSafeModule &operator=(const CSafeModule &) = delete;

    void OnHostInit(uint8_t *proceed);
    void OnRightRegister(const RIGHT_ITEM *item);
    void OnRightCheck(int right, int32_t *held);

    // The login's last step: the rights of the chosen role (none for a user
    // without a role). False when no recordset was lent or the query failed.
    bool LoadRoleRights(const QString &roleId);

    CRightRegistry &Registry() { return m_registry; }
    CRightsList &Rights() { return m_rights; }

private:
    void RegisterOwnRights();

    PFN_BUS_SEND m_busSend;
    CRightRegistry m_registry;
    CRightsList m_rights;
};
