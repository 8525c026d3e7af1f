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
//   PM_HOST_COMMAND (4)       a = command (1: the directory editor), b = owner
//   PM_TABLE_UPGRADE (550)    a = const char* table, b = int32_t* version in and out
#include "corvallemodule.h"

#include <memory>

namespace {

std::unique_ptr<CCorvalleModule> module;   // destroyed when the library is unloaded

void InitDirectory(intptr_t, intptr_t) { module->OnHostInit(); }
void GetDomains(intptr_t, intptr_t b) { module->GetDomains(BusArgB<PM_ORG_GET_DOMAINS>(b)); }
void IsWithin(intptr_t a, intptr_t b) { module->IsWithin(BusArgA<PM_ORG_IS_WITHIN>(a), BusArgB<PM_ORG_IS_WITHIN>(b)); }
void GetName(intptr_t a, intptr_t b) { module->GetName(BusArgA<PM_ORG_GET_NAME>(a), BusArgB<PM_ORG_GET_NAME>(b)); }
void GetClass(intptr_t a, intptr_t b) { module->GetClass(BusArgA<PM_ORG_GET_CLASS>(a), BusArgB<PM_ORG_GET_CLASS>(b)); }
void GetPath(intptr_t a, intptr_t b) { module->GetPath(BusArgA<PM_ORG_GET_PATH>(a), BusArgB<PM_ORG_GET_PATH>(b)); }
void AddDirectoryButton(intptr_t, intptr_t) { module->OnUserLogin(); }
void RunDirectoryCommand(intptr_t a, intptr_t b)
{
    module->OnHostCommand(BusArgA<PM_HOST_COMMAND>(a), BusArgB<PM_HOST_COMMAND>(b));
}
void UpgradeDirectoryTables(intptr_t a, intptr_t b)
{
    module->OnTableUpgrade(BusArgA<PM_TABLE_UPGRADE>(a), BusArgB<PM_TABLE_UPGRADE>(b));
}

struct Registration {
    int id;
    PFN_BUS_HANDLER handler;
};
const Registration kHandlers[] = {
    {PM_HOST_INIT, &InitDirectory},
    {PM_ORG_GET_DOMAINS, &GetDomains},
    {PM_ORG_IS_WITHIN, &IsWithin},
    {PM_ORG_GET_NAME, &GetName},
    {PM_ORG_GET_CLASS, &GetClass},
    {PM_ORG_GET_PATH, &GetPath},
    {PM_USER_LOGIN, &AddDirectoryButton},
    {PM_HOST_COMMAND, &RunDirectoryCommand},
    {PM_TABLE_UPGRADE, &UpgradeDirectoryTables},
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&InitDirectory));
    if (!module)
        module = std::make_unique<CCorvalleModule>(busSend, self);
    for (const Registration &registration : kHandlers)
        busRegister(registration.id, self, registration.handler);
}
