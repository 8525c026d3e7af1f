// A stand-in for the host in tests: the host's own message bus and module
// loading (MessageBus), with real modules loaded from the build's folders,
// fakes of other modules as plain lambdas, and the host's start-up and exit
// steps. There is one bus per process.
#pragma once

#include "bus.h"

#include <QString>

#include <functional>
#include <vector>

class CTestBus {
public:
    using Handler = std::function<void(intptr_t a, intptr_t b)>;

    static CTestBus &Instance();
    // The host's two bus functions.
    static void BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler);
    static void BusSend(int id, intptr_t a, intptr_t b);

    // <bin>/plugin/<name>.so and <build>/testplugins/<name>.so.
    static QString ModulePath(const char *name);
    static QString TestModulePath(const char *name);

    // Loads the library and calls its PluginInterface; nullptr when either
    // fails (LastError says why).
    MODULE_HANDLE Load(const QString &path);
    // A handler of the host's side (owner nullptr), after those registered so far.
    void AddHandler(int id, Handler handler);

    // The host's PM_HOST_INIT walk: a module that clears its flag is freed
    // and loses every registration.
    void RunHostInit();
    // PM_HOST_START with the proceed value preset to 1; returns what is left of it.
    int32_t Start();
    void Send(int id, intptr_t a = 0, intptr_t b = 0);
    // PM_HOST_EXIT, then every module freed in load order; the bus is empty
    // afterwards. Returns false when a freed library is still mapped, which
    // would carry its state into the next load.
    bool Exit();

    bool IsLoaded(MODULE_HANDLE module) const;
    // The message ids the module registered, in the order it did.
    std::vector<int> Registrations(MODULE_HANDLE module) const;
    const QString &LastError() const { return m_lastError; }

private:
    QString m_lastError;
};
