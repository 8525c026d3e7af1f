#include "hotkeylist.h"

#include "messagebus.h"

void CHotKeyList::AddHotKey(HOTKEY_CODE code, MODULE_HANDLE owner)
{
    m_entries.push_back({HotkeyCommand(code), HotkeyKey(code), owner});
}

bool CHotKeyList::Fire(int virtualKey) const
{
    if (virtualKey <= 0)
        return false;
    for (const Entry &e : m_entries) {
        if (e.key == virtualKey) {
            MessageBus::BusSend(PM_HOST_COMMAND, e.command, reinterpret_cast<intptr_t>(e.owner));
            return true;
        }
    }
    return false;
}
