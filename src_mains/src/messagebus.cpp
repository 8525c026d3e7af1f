/*
 * Delivers numbered messages to handlers kept in one list, in registration order, on the object
 * that instance() returns. The static BusRegister and BusSend forward to that object, so they can
 * be handed out as plain function pointers. Ids pass through BusMessageId both when stored and
 * when looked up, so the two sides compare alike. runHostInit walks the same list but may shorten
 * it on the way, so it works out its position again after a removal.
 */
#include "messagebus.h"

#include "trace.h"

#include <algorithm>
#include <iterator>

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
    m_handlers.push_back(BUS_HANDLER_ENTRY{handler, owner, BusMessageId(id)});
}

void MessageBus::send(int id, intptr_t a, intptr_t b) const
{
    const uint16_t wanted = BusMessageId(id);
    // The next position is taken before the call: an entry appended by the
    // last handler is not reached by this send.
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        const BUS_HANDLER_ENTRY &entry = *it++;
        if (entry.id == wanted && entry.handler)
            entry.handler(a, b);
    }
}

bool MessageBus::serves(int id) const
{
    const uint16_t wanted = BusMessageId(id);
    return std::any_of(m_handlers.begin(), m_handlers.end(), [wanted](const BUS_HANDLER_ENTRY &entry) {
        return entry.id == wanted && entry.handler;
    });
}

void MessageBus::runHostInit(const ModuleUnloader &unloadModule)
{
    for (auto it = m_handlers.begin(); it != m_handlers.end();) {
        const BUS_HANDLER_ENTRY entry = *it++;
        if (entry.id != PM_HOST_INIT || !entry.handler)
            continue;
        uint8_t proceed = 1;
        entry.handler(0, reinterpret_cast<intptr_t>(&proceed));
        // An entry without an owner has no module to unload, so its cleared flag has no effect.
        if (proceed != 0 || entry.owner == nullptr)
            continue;

        // Resume after the entry that stands before the module's first entry.
        const auto first = std::find_if(m_handlers.begin(), m_handlers.end(),
                                        [&](const BUS_HANDLER_ENTRY &e) { return e.owner == entry.owner; });
        // With entries X, M1, M2, Y and M1 refusing, before is X, and after the removal std::next
        // gives Y. It has to be set anew because it may already point at M2, which the removal
        // erases. If the module stands first there is no entry before it, so the walk resumes at
        // the new begin().
        const bool wasHead = first == m_handlers.begin();
        const auto before = wasHead ? m_handlers.end() : std::prev(first);

        unloadModule(entry.owner);
        Trace("TOLV:因初始化失败而卸载插件，模块号:%lld\n",
              static_cast<long long>(reinterpret_cast<intptr_t>(entry.owner)));
        removeModule(entry.owner);
        it = wasHead ? m_handlers.begin() : std::next(before);
    }
}

void MessageBus::removeModule(MODULE_HANDLE module)
{
    const auto loaded = std::find(m_loadedModules.begin(), m_loadedModules.end(), module);
    if (loaded != m_loadedModules.end())
        m_loadedModules.erase(loaded);
    // Erasing list nodes leaves iterators to the other entries valid; runHostInit relies on this
    // for the position it saved.
    m_handlers.remove_if([module](const BUS_HANDLER_ENTRY &e) { return e.owner == module; });
}

void MessageBus::reset()
{
    m_handlers.clear();
    m_loadedModules.clear();
}
