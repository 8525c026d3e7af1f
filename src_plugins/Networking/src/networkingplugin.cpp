// Entry point of the Networking module: the bus handlers, each unpacking its
// arguments for the messaging service.
#include "bus.h"
#include "configpage.h"
#include "netservice.h"
#include "trace.h"

#include <QApplication>
#include <QPointer>
#include <QString>

#include <memory>

namespace {

PFN_BUS_SEND busSend = nullptr;
std::unique_ptr<CNetService> service;
QPointer<CConfigPage> page;   // lives until the exit: the settings service keeps its address

struct LoadTrace {
    LoadTrace() { Trace("NETWORKING.DLL Initializing!"); }
    ~LoadTrace() { Trace("NETWORKING.DLL Terminating!"); }
} loadTrace;

// Only a host with a user interface shows settings sheets.
void AddSettingsPage()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    page = new CConfigPage([] { return service ? service->settings() : NetSettings(); },
                           [](const NetSettings &settings) {
                               if (service)
                                   service->setSettings(settings);
                           });
    BusSend<PM_SETTING_ADD_PAGE>(busSend, page.data(), 0);
}

void OnHostInit(intptr_t, intptr_t b)
{
    service = std::make_unique<CNetService>(busSend);
    if (!service->start()) {
        service.reset();
        if (uint8_t *proceed = BusArgB<PM_HOST_INIT>(b))
            *proceed = 0;
        return;
    }
    // Registered only by a module that stays: a refused module is unloaded
    // and its page would be left behind in the sheet's list.
    AddSettingsPage();
}

void OnHostExit(intptr_t, intptr_t)
{
    delete page.data();
    // Waits for the threads: the host unloads the module right after.
    service.reset();
}

void OnNetSend(intptr_t a, intptr_t)
{
    NET_RECORD *record = BusArgA<PM_NET_SEND>(a);
    if (service && record)
        service->send(*record);
}

void OnUserLogin(intptr_t, intptr_t)
{
    if (service)
        service->announceLogin();
}

void OnUserLogout(intptr_t a, intptr_t)
{
    if (service)
        service->announceLogout(BusArgA<PM_USER_LOGOUT>(a));
}

void OnGetStatus(intptr_t a, intptr_t b)
{
    if (int32_t *mode = BusArgA<PM_NET_GET_STATUS>(a))
        *mode = service ? service->mode() : NetSettings().mode;
    if (int32_t *socket = BusArgB<PM_NET_GET_STATUS>(b))
        *socket = service && service->hasSendSocket() ? 1 : 0;
}

void OnGetLocalAddress(intptr_t, intptr_t b)
{
    if (QString *address = BusArgB<PM_NET_GET_LOCAL_ADDRESS>(b))
        *address = service && service->hasSendSocket() ? service->boundAddress() : QString();
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND send)
{
    busSend = send;
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, OnHostInit);
    busRegister(PM_HOST_EXIT, self, OnHostExit);
    busRegister(PM_NET_SEND, self, OnNetSend);
    busRegister(PM_USER_LOGIN, self, OnUserLogin);
    busRegister(PM_USER_LOGOUT, self, OnUserLogout);
    busRegister(PM_NET_GET_STATUS, self, OnGetStatus);
    busRegister(PM_NET_GET_LOCAL_ADDRESS, self, OnGetLocalAddress);
}
