// Everything but the test folders and the error text is the host's bus.
#include "testbus.h"

#include <QCoreApplication>

#include "messagebus.h"

#include <algorithm>

// Handlers and modules live in the one MessageBus, so tests share them; this object adds the last
// error.
CTestBus &CTestBus::Instance()
{
    static CTestBus bus;
    return bus;
}

void CTestBus::BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler)
{
    MessageBus::BusRegister(id, owner, handler);
}

// Can be handed over by address where a send function is wanted, as CReplacingDesk does for
// MarkForSaves.
void CTestBus::BusSend(int id, intptr_t a, intptr_t b)
{
    MessageBus::BusSend(id, a, b);
}

// The folder is fixed when the tests are built: "patient" gives plugin/patient.so under
// Q8_BIN_DIR.
QString CTestBus::ModulePath(const char *name)
{
    return QStringLiteral(Q8_BIN_DIR "/plugin/") + QString::fromUtf8(name) + QStringLiteral(".so");
}

QString CTestBus::TestModulePath(const char *name)
{
    return QStringLiteral(Q8_TEST_PLUGIN_DIR "/") + QString::fromUtf8(name) + QStringLiteral(".so");
}

MODULE_HANDLE CTestBus::Load(const QString &path)
{
    // A load that works leaves the last error as it was, so read it only after a failure.
    const MessageBus::LoadResult loaded = MessageBus::instance().loadModule(path);
    if (loaded.outcome != MessageBus::LoadOutcome::Loaded)
        m_lastError = loaded.reason;
    return loaded.module;
}

void CTestBus::AddHandler(int id, Handler handler)
{
    MessageBus::instance().registerHostHandler(id, std::move(handler));
}

void CTestBus::Send(int id, intptr_t a, intptr_t b)
{
    MessageBus::instance().send(id, a, b);
}

void CTestBus::RunHostInit()
{
    MessageBus::instance().runHostInit();
}

int32_t CTestBus::Start()
{
    return MessageBus::instance().start();
}

bool CTestBus::Exit()
{
    // What the modules posted (deferred deletes, queued calls) is delivered
    // while their code is still loaded: a later test's event loop would
    // otherwise call into unloaded code.
    QCoreApplication::sendPostedEvents();
    // The call above can hold deferred deletes back, so they are asked for by type. They come
    // second because a queued call may itself delete something later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Modules a and b staying give the error "a, b stayed loaded".
    const QStringList stayed = MessageBus::instance().exit();
    if (!stayed.isEmpty())
        m_lastError = stayed.join(QStringLiteral(", ")) + QStringLiteral(" stayed loaded");
    return stayed.isEmpty();
}

bool CTestBus::IsLoaded(MODULE_HANDLE module) const
{
    const std::vector<MODULE_HANDLE> &loaded = MessageBus::instance().loadedModules();
    // Compares handles only, so a module already unloaded can be asked about.
    return std::find(loaded.begin(), loaded.end(), module) != loaded.end();
}

std::vector<int> CTestBus::Registrations(MODULE_HANDLE module) const
{
    std::vector<int> ids;
    // An id the module registered twice appears twice, in the order of the bus's handlers.
    for (const MessageBus::Entry &entry : MessageBus::instance().handlers()) {
        if (entry.owner == module)
            ids.push_back(entry.id);
    }
    return ids;
}
