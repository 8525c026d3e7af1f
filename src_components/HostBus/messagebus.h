// The one message bus of the process: the handler list and the list of loaded
// modules. Modules reach it only through the two plain functions BusRegister
// and BusSend that the host hands to their PluginInterface. The host program
// and the test harness both run on this one.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class MessageBus {
public:
    // A host-side handler that carries state of its own (tests' stand-ins).
    using HostHandler = std::function<void(intptr_t a, intptr_t b)>;

    // A registration: a module's plain function, or a host-side HostHandler.
    struct Entry : BUS_HANDLER_ENTRY {
        std::shared_ptr<HostHandler> hostHandler;
    };

    enum class LoadOutcome { Loaded, LibraryFailed, NoInterface };
    struct LoadResult {
        LoadOutcome outcome = LoadOutcome::LibraryFailed;
        MODULE_HANDLE module = nullptr;   // set only when Loaded
        int error = 0;                    // errno of a failed dlopen
        QString reason;                   // what the loader said, for logs
    };

    static MessageBus &instance();

    static void BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
    static void BusSend(int id, intptr_t a, intptr_t b);

    void registerHandler(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
    // Owner nullptr, after those registered so far.
    void registerHostHandler(int id, HostHandler handler);
    void send(int id, intptr_t a, intptr_t b) const;
    // True when a handler is registered for id.
    bool serves(int id) const;

    // Opens the library, calls its PluginInterface with the two bus functions
    // and adds it to the loaded-module list. A library without the export is
    // freed again.
    LoadResult loadModule(const QString &path, PFN_BUS_REGISTER busRegister = &BusRegister,
                          PFN_BUS_SEND busSend = &BusSend);
    static void freeModule(MODULE_HANDLE module);

    // Calls every PM_HOST_INIT handler with a flag preset to 1; a module that
    // clears it is freed through unloadModule, loses every registration and
    // leaves the loaded-module list. The walk then goes on with the first
    // entry registered after that module's entries.
    using ModuleUnloader = std::function<void(MODULE_HANDLE)>;
    void runHostInit(const ModuleUnloader &unloadModule = &freeModule);
    // PM_HOST_START with the proceed value preset to 1; returns what is left of it.
    int32_t start();
    // PM_HOST_EXIT, then every module freed in load order and both lists
    // emptied. Returns the libraries that stayed mapped after being freed
    // (they would carry their state into a later load).
    QStringList exit();

    void addLoadedModule(MODULE_HANDLE module) { m_loadedModules.push_back(module); }
    const std::vector<MODULE_HANDLE> &loadedModules() const { return m_loadedModules; }
    const std::list<Entry> &handlers() const { return m_handlers; }

    // Empties both lists; only for a fresh start (tests).
    void reset();

private:
    void removeModule(MODULE_HANDLE module);

    std::list<Entry> m_handlers;   // registration order; iterators survive appends
    std::vector<MODULE_HANDLE> m_loadedModules;
};
