// Entry of the file store: binds its handlers to the bus.
//   PM_HOST_INIT (1)        reads OFS/Folder of Config.xml; never refuses
//   PM_FILE_STORE (560)     a = const FILE_BLOB*, b = QString* out: the new key, "" on failure
//   PM_FILE_FETCH (561)     a = const char* key, b = QString* out: the file's absolute path, "" when none
//   PM_FILE_DELETE (562)    a = const char* key
// 560 to 562 may come from any thread.
#include "busentry.h"
#include "filestoremodule.h"

#include <memory>

namespace {

std::unique_ptr<CFileStoreModule> module;

using M = CFileStoreModule;
const BusRoute kRoutes[] = {
    BusOn<PM_HOST_INIT, &M::OnHostInit>(),
    BusOn<PM_FILE_STORE, &M::OnFileStore>(),
    BusOn<PM_FILE_FETCH, &M::OnFileFetch>(),
    BusOn<PM_FILE_DELETE, &M::OnFileDelete>(),
};

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    BusServe(module, busRegister, busSend, kRoutes);
}
