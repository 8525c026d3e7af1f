// Entry of the users module: binds its handlers to the bus and passes each
// message to the module object. Arguments of the messages served:
//   PM_HOST_INIT (1)         b = uint8_t* proceed flag
//   PM_RIGHT_REGISTER (593)  a = const RIGHT_ITEM*, copied
//   PM_RIGHT_CHECK (594)     a = right number, b = int32_t* out, preset 0 by the sender
#include "safemodule.h"

#include <memory>

namespace {

std::unique_ptr<CSafeModule> module;   // destroyed when the library is unloaded

void OnHostInit(intptr_t, intptr_t b) { module->OnHostInit(reinterpret_cast<uint8_t *>(b)); }
void OnRightRegister(intptr_t a, intptr_t) { module->OnRightRegister(reinterpret_cast<const RIGHT_ITEM *>(a)); }
void OnRightCheck(intptr_t a, intptr_t b)
{
    module->OnRightCheck(static_cast<int>(a), reinterpret_cast<int32_t *>(b));
}

} // namespace

Q8_PLUGIN_EXPORT void PluginInterface(PFN_BUS_REGISTER busRegister, PFN_BUS_SEND busSend)
{
    if (!module)
        module = std::make_unique<CSafeModule>(busSend);
    MODULE_HANDLE self = ModuleHandleOf(reinterpret_cast<const void *>(&OnHostInit));
    busRegister(PM_HOST_INIT, self, &OnHostInit);
    busRegister(PM_RIGHT_REGISTER, self, &OnRightRegister);
    busRegister(PM_RIGHT_CHECK, self, &OnRightCheck);
}
