// Entry of the directory module: binds its handlers to the bus, in the order
// the host expects them, and passes each message to the module object.
// Arguments of the messages served:
//   PM_HOST_INIT (1)          registers right 640 and tables domain and plant; never refuses
//   PM_ORG_GET_DOMAINS (736)  b = DOMAIN_LIST** out: the cache list itself
//   PM_ORG_IS_WITHIN (740)    a = const DOMAIN_PAIR*, b = uint8_t* out
//   PM_ORG_GET_NAME (737)     a = const char* node id ("" = LocalDomainName), b = QString* out
//   PM_ORG_GET_CLASS (738)    a = const char* node id, b = int32_t* out
//   PM_ORG_GET_PATH (739)     a = const char* node id, b = QString* out
//   PM_USER_LOGIN (602)       adds the "区域/机构" menu button
//   PM_ORG_NEW_SUPPLIER (741) a = parent window, b = QString* out: the supplier added, "" for none
//   PM_HOST_COMMAND (4)       a = command (1: the directory editor), b = owner
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "busentry.h"
#include "corvallemodule.h"

#include <memory>

namespace {

std::unique_ptr<CCorvalleModule> module;   // destroyed when the library is unloaded

using M = CCorvalleModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_ORG_GET_DOMAINS, &M::GetDomains>(),
    BusOn<PM_ORG_IS_WITHIN, &M::IsWithin>(),
    BusOn<PM_ORG_GET_NAME, &M::GetName>(),
    BusOn<PM_ORG_GET_CLASS, &M::GetClass>(),
    BusOn<PM_ORG_GET_PATH, &M::GetPath>(),
    BusOn<PM_ORG_NEW_SUPPLIER, &M::NewSupplier>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
