// Entry of the picture archive: binds its handlers to the bus.
//   PM_HOST_INIT (1)           settings, page, rights, table, watched folder
//   PM_HOST_EXIT (2)           ends the folder watcher
//   PM_USER_LOGIN (602)        the menu button "患者影像" (group 2, command 2)
//   PM_HOST_COMMAND (4)        command 2 opens the view "患者影像" after right 500
//   PM_PATIENT_CHANGED (82)    an open view reloads
//   PM_NET_RECEIVED (515)      picture records reach an open view, as queued copies from other threads
//   PM_PATIENT_DELETING (83)   the patient's pictures go with him
//   PM_TABLE_UPGRADE (550)     a = const char* table, b = int32_t* version in and out
//   8242-8248, 8252, 8253: the image services and the full-size window, see bus.h
#include "busentry.h"
#include "imbraselmodule.h"

#include <memory>

namespace {

std::unique_ptr<CImbraselModule> module;

using M = CImbraselModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_HOST_EXIT, &M::OnHostExit>(),
    BusOn<PM_NET_RECEIVED, &M::OnNetReceived>(),
    BusOn<PM_USER_LOGIN, &M::OnUserLogin>(),
    BusOn<PM_HOST_COMMAND, &M::OnHostCommand>(),
    BusOn<PM_IMAGE_IMPORT_FILE, &M::OnImportFile>(),
    BusOn<PM_IMAGE_IMPORT_CLIPBOARD, &M::OnImportClipboard>(),
    BusOn<PM_IMAGE_IMPORT_BITMAP, &M::OnImportBitmap>(),
    BusOn<PM_IMAGE_IMPORT_FILES, &M::OnImportFiles>(),
    BusOn<PM_IMAGE_GET_FILES, &M::OnGetFiles>(),
    BusOn<PM_IMAGE_SELECT, &M::OnSelect>(),
    BusOn<PM_IMAGE_DELETE, &M::OnDelete>(),
    BusOn<PM_IMAGE_SET_NOTE, &M::OnSetNote>(),
    BusOn<PM_IMAGE_SHOW_FULL, &M::OnShowFull>(),
    BusOn<PM_PATIENT_CHANGED, &M::OnPatientChanged>(),
    BusOn<PM_PATIENT_DELETING, &M::OnPatientDeleting>(),
    BusOn<PM_TABLE_UPGRADE, &M::OnTableUpgrade>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
