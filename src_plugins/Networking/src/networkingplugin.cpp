// Entry point of the Networking module: the bus handlers, each unpacking its
// arguments for the messaging service.
#include "busentry.h"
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

void OnHostInit(uint8_t *proceed)
{
    service = std::make_unique<CNetService>(busSend);
    if (!service->start()) {
        service.reset();
        if (proceed)
            *proceed = 0;
        return;
    }
    // Registered only by a module that stays: a refused module is unloaded
    // and its page would be left behind in the sheet's list.
    AddSettingsPage();
}

void OnHostExit()
{
    delete page.data();
    // Waits for the threads: the host unloads the module right after.
    service.reset();
}

void OnNetSend(NET_RECORD *record)
{
    if (service && record)
        service->send(*record);
}

void OnUserLogin()
{
    if (service)
        service->announceLogin();
}

void OnUserLogout(const char *staffId)
{
    if (service)
        service->announceLogout(staffId);
}

void OnGetStatus(int32_t *mode, int32_t *socket)
{
    if (mode)
        *mode = service ? service->mode() : NetSettings().mode;
    if (socket)
        *socket = service && service->hasSendSocket() ? 1 : 0;
}

void OnGetLocalAddress(QString *address)
{
    if (address)
        *address = service && service->hasSendSocket() ? service->boundAddress() : QString();
}

const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &OnHostInit>(),
    BusOn<PM_HOST_EXIT, &OnHostExit>(),
    BusOn<PM_NET_SEND, &OnNetSend>(),
    BusOn<PM_USER_LOGIN, &OnUserLogin>(),
    BusOn<PM_USER_LOGOUT, &OnUserLogout>(),
    BusOn<PM_NET_GET_STATUS, &OnGetStatus>(),
    BusOn<PM_NET_GET_LOCAL_ADDRESS, &OnGetLocalAddress>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND send)
{
    busSend = send;
    BusRegisterAll(busRegister, BusModuleSelf(), kRoutes);
}
