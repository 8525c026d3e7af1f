// Entry of the users module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)            b = uint8_t* proceed flag
//   PM_HOST_EXIT (2)            remembers the last login name
//   PM_RIGHT_REGISTER (593)     a = const RIGHT_ITEM*, copied
//   PM_RIGHT_CHECK (594)        a = right number, b = int32_t* out, preset 0 by the sender
//   PM_HOST_START (3)           b = int32_t* proceed: 1 logged in, 0 the user quit
//   PM_HOST_CLOSE_QUERY (5)     b = uint8_t* close, preset 1: 0 keeps the main window
//   PM_USER_GET_ID (600)        b = QString* out: the logged-in staff member's id
//   PM_USER_GET_ROLE_NAME (604) b = QString* out
//   PM_TABLE_UPGRADE (550)      a = const char* table, b = int32_t* version, in and out
//   PM_USER_LOGIN (602)         adds the menu-bar entries the role may use
//   PM_HOST_COMMAND (4)         a = command, b = owner: our menu entries
//   PM_RIGHT_EDIT_ROLES (598)   the role editor
//   PM_USER_EDIT (599)          a = const char* staff id, b = mode: 1 open the account, 0 delete it
//   PM_USER_CHANGE_PASSWORD (601)
//   PM_USER_AUTHORIZE (605)     b = int32_t* out: 1 a second user logged in, 0 quit
//   PM_USER_CLEAR_AUTHORIZER (606)
//   PM_USER_AUTHORIZER_HAS_RIGHT (607) a = right, b = int32_t* out
//   PM_USER_GET_AUTHORIZER_ID (608)    b = QString* out
#include "busentry.h"
#include "safemodule.h"

#include <memory>

namespace {

std::unique_ptr<CSafeModule> module;   // destroyed when the library is unloaded

using M = CSafeModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_RIGHT_REGISTER, &M::OnRightRegister>(),
    BusOn<PM_RIGHT_CHECK, &M::OnRightCheck>(),
    BusOn<PM_HOST_START, &M::OnHostStart>(),
    BusOn<PM_HOST_CLOSE_QUERY, &M::OnHostCloseQuery>(),
    BusOn<PM_USER_GET_ID, &M::OnUserGetId>(),
    BusOn<PM_USER_GET_ROLE_NAME, &M::OnUserGetRoleName>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_USER_LOGIN, &CSafeAdmin::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &CSafeAdmin::OnHostCommand>(),
    BusOn<PM_RIGHT_EDIT_ROLES, &CSafeAdmin::OnEditRoles>(),
    BusOn<PM_USER_EDIT, &CSafeAdmin::OnUserEdit>(),
    BusOn<PM_USER_CHANGE_PASSWORD, &CSafeAdmin::OnChangePassword>(),
    BusOn<PM_USER_AUTHORIZE, &M::OnAuthorize>(),
    BusOn<PM_USER_CLEAR_AUTHORIZER, &M::OnClearAuthorizer>(),
    BusOn<PM_USER_AUTHORIZER_HAS_RIGHT, &M::OnAuthorizerHasRight>(),
    BusOn<PM_USER_GET_AUTHORIZER_ID, &M::OnGetAuthorizerId>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CSafeModule>(busSend);
    MODULE_HANDLE self = BusModuleSelf();
    module->Admin().SetSelf(self);
    BusObject<CSafeModule>::Bind(module.get());
    BusObject<CSafeAdmin>::Bind(&module->Admin());
    BusRegisterAll(busRegister, self, kRoutes);
}
