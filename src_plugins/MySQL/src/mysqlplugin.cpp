// Entry of the database module: binds its handlers to the bus and passes
// each message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)              b = uint8_t* proceed flag
//   PM_HOST_START (3)             b = int32_t* proceed value (cleared after a cancelled branch choice)
//   PM_HOST_EXIT (2)              stops the keep-alive
//   PM_DB_GET_RECORDSET (256)     b = IDbRecordset** out, nullptr when none
//   PM_DB_GET_SERVER_ADDRESS (257) a = QString* out
//   PM_DB_NEW_ID (258)            b = QString* out
//   PM_DB_GET_NAMED_RECORDSET (259) a = connection name (a Config.xml group), b = IDbRecordset** out
//   PM_DB_TAKE_REFUSED_COLUMN (260) b = QString* out, the column of a value that did not fit
#include "busentry.h"
#include "dbmodule.h"

#include <QString>

#include <memory>

namespace {

std::unique_ptr<CDbModule> module;   // destroyed when the library is unloaded

using M = CDbModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_DB_GET_RECORDSET, &M::OnGetRecordset>(),
    BusOn<PM_DB_GET_SERVER_ADDRESS, &M::OnGetServerAddress>(),
    BusOn<PM_DB_NEW_ID, &M::OnNewId>(),
    BusOn<PM_HOST_START, &M::OnHostStart>(),
    BusOn<PM_DB_GET_NAMED_RECORDSET, &M::OnGetNamedRecordset>(),
    BusOn<PM_DB_TAKE_REFUSED_COLUMN, &M::OnTakeRefusedColumn>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CDbModule>(busSend);
    BusObject<CDbModule>::Bind(module.get());
    BusRegisterAll(busRegister, BusModuleSelf(), kRoutes);
}
