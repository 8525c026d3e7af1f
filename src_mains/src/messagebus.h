// The one message bus of the process: the handler list and the list of loaded
// modules. Modules reach it only through the two plain functions BusRegister
// and BusSend that the host hands to their PluginInterface.
#pragma once

#include "bus.h"

#include <functional>
#include <list>
#include <vector>

class MessageBus {
public:
    static MessageBus &instance();

    static void BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
    static void BusSend(int id, intptr_t a, intptr_t b);

    void registerHandler(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
    void send(int id, intptr_t a, intptr_t b) const;
    // True when a handler is registered for id.
    bool serves(int id) const;

    // Calls every PM_HOST_INIT handler with a flag preset to 1; a module that
    // clears it is freed through unloadModule, loses every registration and
    // leaves the loaded-module list. The walk then goes on with the first
    // entry registered after that module's entries.
    using ModuleUnloader = std::function<void(MODULE_HANDLE)>;
    void runHostInit(const ModuleUnloader &unloadModule);

    void addLoadedModule(MODULE_HANDLE module) { m_loadedModules.push_back(module); }
    const std::vector<MODULE_HANDLE> &loadedModules() const { return m_loadedModules; }
    const std::list<BUS_HANDLER_ENTRY> &handlers() const { return m_handlers; }

    // Empties both lists; only for a fresh start (tests).
    void reset();

private:
    void removeModule(MODULE_HANDLE module);

    std::list<BUS_HANDLER_ENTRY> m_handlers;   // registration order; iterators survive appends
    std::vector<MODULE_HANDLE> m_loadedModules;
};
