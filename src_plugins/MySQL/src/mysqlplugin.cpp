// Entry of the database module: binds its handlers to the bus and passes
// each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)              b = uint8_t* proceed flag
//   PM_HOST_START (3)             b = int32_t* proceed value (cleared after a cancelled branch choice)
//   PM_HOST_EXIT (2)              stops the keep-alive
//   PM_DB_GET_RECORDSET (256)     b = IDbRecordset** out, nullptr when none
//   PM_DB_GET_SERVER_ADDRESS (257) a = QString* out
//   PM_DB_NEW_ID (258)            b = QString* out
#include "dbmodule.h"

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CDbModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(BusArgB<PM_HOST_INIT>(b)); }
void OnHostExit(intptr_t, intptr_t) { module->OnHostExit(); }
void OnHostStart(intptr_t, intptr_t b) { module->OnHostStart(BusArgB<PM_HOST_START>(b)); }
void OnGetRecordset(intptr_t, intptr_t b) { module->OnGetRecordset(BusArgB<PM_DB_GET_RECORDSET>(b)); }
void OnGetServerAddress(intptr_t a, intptr_t) { module->OnGetServerAddress(BusArgA<PM_DB_GET_SERVER_ADDRESS>(a)); }
void OnNewId(intptr_t, intptr_t b) { module->OnNewId(BusArgB<PM_DB_NEW_ID>(b)); }

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CDbModule>(busSend);
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_HOST_EXIT, self, &OnHostExit);
    busRegister(PM_DB_GET_RECORDSET, self, &OnGetRecordset);
    busRegister(PM_DB_GET_SERVER_ADDRESS, self, &OnGetServerAddress);
    busRegister(PM_DB_NEW_ID, self, &OnNewId);
    busRegister(PM_HOST_START, self, &OnHostStart);
}
