/*
 * Holds the registered handlers in one list and passes a message, an id with two integers,
 * synchronously to those whose id matches, in registration order. A library enters through
 * loadModule, whose call of the plugin entry point lets it register handlers; runHostInit then
 * drops modules that decline, start asks whether to proceed, and exit announces the end and frees
 * the libraries. Handlers run while the list is being walked, so the walks depend on std::list
 * iterators staying valid when entries are appended. A module's entries point into its code and
 * must not be called once it is freed.
 */
#include "messagebus.h"

#include "trace.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <iterator>
#include <link.h>

namespace {

bool Callable(const MessageBus::Entry &entry)
{
    return entry.handler || entry.hostHandler;
}

void Call(const MessageBus::Entry &entry, intptr_t a, intptr_t b)
{
    if (entry.handler) {
        entry.handler(a, b);
    } else if (entry.hostHandler) {
        // Kept alive even when the handler empties the bus.
        const std::shared_ptr<MessageBus::HostHandler> handler = entry.hostHandler;
        (*handler)(a, b);
    }
}

// Must run before the handle is closed. The name belongs to the loader's link map, so a copy is
// returned; an empty result means that no name was found, and exit then leaves that module out of
// its check.
QByteArray LibraryPath(MODULE_HANDLE module)
{
    link_map *map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return QByteArray();
    return QByteArray(map->l_name);
}

} // namespace

MessageBus &MessageBus::instance()
{
    static MessageBus bus;
    return bus;
}

void MessageBus::BusRegister(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler)
{
    instance().registerHandler(id, owner, handler);
}

void MessageBus::BusSend(int id, intptr_t a, intptr_t b)
{
    instance().send(id, a, b);
}

void MessageBus::registerHandler(int id, MODULE_HANDLE owner, PFN_BUS_HANDLER handler)
{
    // The id is reduced by BusMessageId here just as in send and serves, so both sides compare the
    // same 16-bit value. A null handler is stored too, but serves does not count it and Call
    // passes over it.
    m_handlers.push_back(Entry{{handler, owner, BusMessageId(id)}, nullptr});
}

void MessageBus::registerHostHandler(int id, HostHandler handler)
{
    m_handlers.push_back(Entry{{nullptr, nullptr, BusMessageId(id)}, std::make_shared<HostHandler>(std::move(handler))});
}

void MessageBus::send(int id, intptr_t a, intptr_t b) const
{
    const uint16_t wanted = BusMessageId(id);
    // The next position is taken before the call: an entry appended by the
    // last handler is not reached by this send.
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        // An entry appended by an earlier handler is still reached: with A and B registered, a C
        // added by A is called in this same send if its id matches.
        const Entry &entry = *it++;
        if (entry.id == wanted)
            Call(entry, a, b);
    }
}

bool MessageBus::serves(int id) const
{
    const uint16_t wanted = BusMessageId(id);
    return std::any_of(m_handlers.begin(), m_handlers.end(), [wanted](const Entry &entry) {
        return entry.id == wanted && Callable(entry);
    });
}

MessageBus::LoadResult MessageBus::loadModule(const QString &path, PFN_BUS_REGISTER busRegister,
                                              PFN_BUS_SEND busSend)
{
    LoadResult result;
    // Cleared so that an older error is not reported as this load's. It can stay 0 when the loader
    // fails for a reason that no system call reported.
    errno = 0;
    // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL keeps
    // the module's symbols from serving libraries loaded after it.
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        result.error = errno;
        result.reason = QString::fromUtf8(dlerror());
        return result;
    }
    auto entry = reinterpret_cast<PFN_PLUGIN_INTERFACE>(dlsym(module, Q8_PLUGIN_INTERFACE_NAME));
    if (!entry) {
        dlclose(module);
        result.outcome = LoadOutcome::NoInterface;
        result.reason = path + QStringLiteral(": no " Q8_PLUGIN_INTERFACE_NAME);
        return result;
    }
    entry(busRegister, busSend);
    addLoadedModule(module);
    result.outcome = LoadOutcome::Loaded;
    result.module = module;
    return result;
}

void MessageBus::freeModule(MODULE_HANDLE module)
{
    dlclose(module);
}

void MessageBus::runHostInit(const ModuleUnloader &unloadModule)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        // A copy, because removeModule below erases the list node while the owner is still needed.
        const Entry entry = *it++;
        if (entry.id != PM_HOST_INIT || !Callable(entry))
            continue;
        // Handlers get the address of a single byte here, but of an int32_t in start, so the two
        // flags are not interchangeable.
        uint8_t proceed = 1;
        Call(entry, 0, reinterpret_cast<intptr_t>(&proceed));
        // An entry without an owner belongs to no library, so clearing the flag there unloads
        // nothing.
        if (proceed != 0 || entry.owner == nullptr)
            continue;

        // Resume after the entry that stands before the module's first entry.
        const auto first = std::find_if(m_handlers.begin(), m_handlers.end(),
                                        [&](const Entry &e) { return e.owner == entry.owner; });
        // With H, A1, A2, B1 and A1 declining, the entry before is H; once A1 and A2 are erased
        // the walk resumes at B1. H belongs to another owner, so its iterator survives the
        // removal. If A1 is the head there is no such entry, and the walk resumes at the new head.
        const bool wasHead = first == m_handlers.begin();
        const auto before = wasHead ? m_handlers.end() : std::prev(first);

        unloadModule(entry.owner);
        Trace("TOLV:因初始化失败而卸载插件，模块号:%lld\n",
              static_cast<long long>(reinterpret_cast<intptr_t>(entry.owner)));
        removeModule(entry.owner);
        it = wasHead ? m_handlers.begin() : std::next(before);
    }
}

int32_t MessageBus::start()
{
    int32_t proceed = 1;
    ::BusSend<PM_HOST_START>(&MessageBus::BusSend, 0, &proceed);
    return proceed;
}

QStringList MessageBus::exit()
{
    ::BusSend<PM_HOST_EXIT>(&MessageBus::BusSend, 0, 0);
    std::vector<MODULE_HANDLE> modules;
    modules.swap(m_loadedModules);
    // The exit message has been sent by now, and the entries go before any library is closed, so
    // that none is left pointing into unmapped code.
    m_handlers.clear();
    std::vector<QByteArray> paths;
    for (MODULE_HANDLE module : modules) {
        paths.push_back(LibraryPath(module));
        freeModule(module);
    }
    QStringList stayed;
    for (const QByteArray &path : paths) {
        if (path.isEmpty())
            continue;
        // RTLD_NOLOAD gives a handle only if the library is still mapped, and that handle counts
        // as a reference, hence the dlclose. The check waits until the modules have all been
        // freed, since one may be held by another that is closed after it.
        if (void *still = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(still);
            stayed.append(QFile::decodeName(path));
        }
    }
    return stayed;
}

void MessageBus::removeModule(MODULE_HANDLE module)
{
    const auto loaded = std::find(m_loadedModules.begin(), m_loadedModules.end(), module);
    if (loaded != m_loadedModules.end())
        m_loadedModules.erase(loaded);
    m_handlers.remove_if([module](const Entry &e) { return e.owner == module; });
}

void MessageBus::reset()
{
    // Only forgets the modules: no library is closed here, unlike in exit.
    m_handlers.clear();
    m_loadedModules.clear();
}
