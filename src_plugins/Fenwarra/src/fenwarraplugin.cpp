// Entry of the imaging bridge: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_START (3)              b = proceed flag, cleared only without an XML document
//   PM_HOST_EXIT (2)               the watcher stopped, the receive folder cleared
//   PM_XRAY_ACQUIRE (8240)         a = requesting module, b = source (1: X-ray, 0: the camera)
//   PM_XRAY_GET_DEVICE_TYPE (8249) b = the configured kind out, or null
//   PM_XRAY_IMPORT_DEVICE_IMAGES (8250) a = patient id, b = record number
//   PM_XRAY_OPEN_DEVICE_PATIENT (8251)  a = a vendor image's file name
#include "busentry.h"
#include "fenwarramodule.h"

#include <memory>

namespace {

std::unique_ptr<CFenwarraModule> module;   // destroyed when the library is unloaded

using M = CFenwarraModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_START, &M::OnHostStart>(),
    BusOn<PM_XRAY_ACQUIRE, &M::OnXrayAcquire>(),
    BusOn<PM_XRAY_GET_DEVICE_TYPE, &M::OnGetDeviceType>(),
    BusOn<PM_XRAY_IMPORT_DEVICE_IMAGES, &M::OnImportDeviceImages>(),
    BusOn<PM_XRAY_OPEN_DEVICE_PATIENT, &M::OnOpenDevicePatient>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
