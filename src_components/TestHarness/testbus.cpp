// The walk rules are the host's: the next entry is taken before a handler
// runs, and a refusing module's registrations all go at once.
#include "testbus.h"

#include <QFile>

#include <algorithm>
#include <dlfcn.h>
#include <iterator>

CTestBus &CTestBus::Instance()
{
    static CTestBus bus;
    return bus;
}

void CTestBus::BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler)
{
    Instance().m_entries.push_back(Entry{BusMessageId(id), owner, handler, nullptr});
}

void CTestBus::BusSend(int id, intptr_t a, intptr_t b)
{
    Instance().Send(id, a, b);
}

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
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        m_lastError = QString::fromUtf8(dlerror());
        return nullptr;
    }
    auto entry = reinterpret_cast<PFN_PLUGIN_INTERFACE>(dlsym(module, Q8_PLUGIN_INTERFACE_NAME));
    if (!entry) {
        m_lastError = path + QStringLiteral(": no " Q8_PLUGIN_INTERFACE_NAME);
        dlclose(module);
        return nullptr;
    }
    entry(&CTestBus::BusRegister, &CTestBus::BusSend);
    m_modules.push_back(Module{module, path});
    return module;
}

void CTestBus::AddHandler(int id, Handler handler)
{
    m_entries.push_back(Entry{BusMessageId(id), nullptr, nullptr, std::make_shared<Handler>(std::move(handler))});
}

void CTestBus::Send(int id, intptr_t a, intptr_t b)
{
    const uint16_t wanted = BusMessageId(id);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry &entry = *it++;
        if (entry.id != wanted)
            continue;
        if (entry.handler)
            entry.handler(a, b);
        else if (entry.fake)
            (*entry.fake)(a, b);
    }
}

void CTestBus::RunHostInit()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const Entry entry = *it++;
        if (entry.id != PM_HOST_INIT || (!entry.handler && !entry.fake))
            continue;
        uint8_t proceed = 1;
        if (entry.handler)
            entry.handler(0, reinterpret_cast<intptr_t>(&proceed));
        else
            (*entry.fake)(0, reinterpret_cast<intptr_t>(&proceed));
        if (proceed != 0 || !entry.owner)
            continue;
        const auto first = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const Entry &e) { return e.owner == entry.owner; });
        const bool wasHead = first == m_entries.begin();
        const auto before = wasHead ? m_entries.end() : std::prev(first);
        Unload(entry.owner);
        m_entries.remove_if([&](const Entry &e) { return e.owner == entry.owner; });
        it = wasHead ? m_entries.begin() : std::next(before);
    }
}

int32_t CTestBus::Start()
{
    int32_t proceed = 1;
    Send(PM_HOST_START, 0, reinterpret_cast<intptr_t>(&proceed));
    return proceed;
}

void CTestBus::Unload(MODULE_HANDLE module)
{
    const auto it = std::find_if(m_modules.begin(), m_modules.end(),
                                 [&](const Module &m) { return m.handle == module; });
    if (it == m_modules.end())
        return;
    dlclose(module);
    m_modules.erase(it);
}

bool CTestBus::Exit()
{
    Send(PM_HOST_EXIT, 0, 0);
    m_entries.clear();
    std::vector<Module> modules;
    modules.swap(m_modules);
    bool allGone = true;
    for (const Module &module : modules)
        dlclose(module.handle);
    for (const Module &module : modules) {
        const QByteArray path = QFile::encodeName(module.path);
        if (void *still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(still);
            m_lastError = module.path + QStringLiteral(" stayed loaded");
            allGone = false;
        }
    }
    return allGone;
}

bool CTestBus::IsLoaded(MODULE_HANDLE module) const
{
    return std::any_of(m_modules.begin(), m_modules.end(), [&](const Module &m) { return m.handle == module; });
}

std::vector<int> CTestBus::Registrations(MODULE_HANDLE module) const
{
    std::vector<int> ids;
    for (const Entry &entry : m_entries) {
        if (entry.owner == module)
            ids.push_back(entry.id);
    }
    return ids;
}
