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
#include "safemodule.h"

#include <memory>

namespace {

std::unique_ptr<CSafeModule> module;   // destroyed when the library is unloaded
// The login reads our tables, which the table registry creates and upgrades
// in its own PM_HOST_START handler: the registry is loaded before this module.
void OnHostStart(intptr_t, intptr_t b) { module->OnHostStart(BusArgB<PM_HOST_START>(b)); }
void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnRightRegister(intptr_t a, intptr_t) { module->OnRightRegister(BusArgA<PM_RIGHT_REGISTER>(a)); }
void OnRightCheck(intptr_t a, intptr_t b)
{
    module->OnRightCheck(BusArgA<PM_RIGHT_CHECK>(a), BusArgB<PM_RIGHT_CHECK>(b));
}
void OnHostCloseQuery(intptr_t, intptr_t b) { module->OnHostCloseQuery(BusArgB<PM_HOST_CLOSE_QUERY>(b)); }
void OnUserGetId(intptr_t, intptr_t b) { module->OnUserGetId(BusArgB<PM_USER_GET_ID>(b)); }
void OnUserGetRoleName(intptr_t, intptr_t b) { module->OnUserGetRoleName(BusArgB<PM_USER_GET_ROLE_NAME>(b)); }
void OnTableUpgrade(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}

void OnUserLogin(intptr_t, intptr_t) { module->Admin().OnUserLogin(); }
void OnHostCommand(intptr_t a, intptr_t b)
{
    module->Admin().OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void OnEditRoles(intptr_t, intptr_t) { module->Admin().OnEditRoles(); }
void OnUserEdit(intptr_t a, intptr_t b)
{
    module->Admin().OnUserEdit(BusArgA<PM_USER_EDIT>(a), BusArgB<PM_USER_EDIT>(b));
}
void OnChangePassword(intptr_t, intptr_t) { module->Admin().OnChangePassword(); }
void OnAuthorize(intptr_t, intptr_t b) { module->OnAuthorize(BusArgB<PM_USER_AUTHORIZE>(b)); }
void OnClearAuthorizer(intptr_t, intptr_t) { module->OnClearAuthorizer(); }
void OnAuthorizerHasRight(intptr_t a, intptr_t b)
{
    module->OnAuthorizerHasRight(BusArgA<PM_USER_AUTHORIZER_HAS_RIGHT>(a), BusArgB<PM_USER_AUTHORIZER_HAS_RIGHT>(b));
}
void OnGetAuthorizerId(intptr_t, intptr_t b) { module->OnGetAuthorizerId(BusArgB<PM_USER_GET_AUTHORIZER_ID>(b)); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CSafeModule>(busSend);
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_HOST_EXIT, self, &OnHostExit);
    busRegister(PM_RIGHT_REGISTER, self, &OnRightRegister);
    busRegister(PM_RIGHT_CHECK, self, &OnRightCheck);
    busRegister(PM_HOST_START, self, &OnHostStart);
    busRegister(PM_HOST_CLOSE_QUERY, self, &OnHostCloseQuery);
    busRegister(PM_USER_GET_ID, self, &OnUserGetId);
    busRegister(PM_USER_GET_ROLE_NAME, self, &OnUserGetRoleName);
    busRegister(PM_TABLE_UPGRADE, self, &OnTableUpgrade);
    module->Admin().SetSelf(self);
    busRegister(PM_USER_LOGIN, self, &OnUserLogin);
    busRegister(PM_HOST_COMMAND, self, &OnHostCommand);
    busRegister(PM_RIGHT_EDIT_ROLES, self, &OnEditRoles);
    busRegister(PM_USER_EDIT, self, &OnUserEdit);
    busRegister(PM_USER_CHANGE_PASSWORD, self, &OnChangePassword);
    busRegister(PM_USER_AUTHORIZE, self, &OnAuthorize);
    busRegister(PM_USER_CLEAR_AUTHORIZER, self, &OnClearAuthorizer);
    busRegister(PM_USER_AUTHORIZER_HAS_RIGHT, self, &OnAuthorizerHasRight);
    busRegister(PM_USER_GET_AUTHORIZER_ID, self, &OnGetAuthorizerId);
}
