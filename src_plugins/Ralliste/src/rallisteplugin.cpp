// Entry of the synchronisation module. Arguments of the messages served:
//   PM_HOST_INIT (1)            right 630 in chain mode or at the head office; table Ralliste
//   PM_USER_LOGIN (602)         the menu entry "数据同步" on the chain side
//   PM_HOST_COMMAND (4)         a = command (1: the view "数据同步"), b = owner
//   PM_TABLE_UPGRADE (550)      a = table, b = version in and out
//   PM_SYNC_QUERY (535)         a = key (under 34 characters), b = SYNC_QUERY*
//   PM_SYNC_PUSH (537)          a = SYNC_REQUEST*, b = text
//   PM_SYNC_PUSH_DATA (519)     a = SYNC_REQUEST*, b = SYNC_PUSH_VALUE*
//   PM_NET_RECEIVED (515)       replies of the requests above; on the transfer station also the requests
//   PM_HOST_START (3)           starts the transfer station where Config.xml makes this desk one
//   PM_HOST_EXIT (2)            ends it
//   PM_SYNC_QUEUE (533)         a = record id, b = event code in, result out; tells the user
//   PM_SYNC_QUEUE_SILENT (534)  as 533 with debug lines
//   PM_SYNC_REFRESH (536)       a = SYNC_REQUEST*, b = text or null
#include "busentry.h"
#include "rallistemodule.h"

#include <memory>

namespace {

std::unique_ptr<CRallisteModule> module;   // destroyed when the library is unloaded

using M = CRallisteModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
    BusOn<PM_SYNC_QUERY, &M::OnSyncQuery>(),
    BusOn<PM_SYNC_PUSH, &M::OnSyncPush>(),
    BusOn<PM_SYNC_PUSH_DATA, &M::OnSyncPushData>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_SYNC_QUEUE, &M::OnSyncQueue>(),
    BusOn<PM_SYNC_QUEUE_SILENT, &M::OnSyncQueueSilent>(),
    BusOn<PM_SYNC_REFRESH, &M::OnSyncRefresh>(),
    BusOn<PM_HOST_START, &M::OnHostStart>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
