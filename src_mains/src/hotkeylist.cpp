/*
 * Packed key codes are split once on registration, then searched linearly on each key press.
 */
#include "hotkeylist.h"

#include "messagebus.h"

void CHotKeyList::AddHotKey(HOTKEY_CODE code, MODULE_HANDLE owner)
{
    m_entries.push_back({HotkeyCommand(code), HotkeyKey(code), owner});
}

bool CHotKeyList::Fire(int virtualKey) const
{
    // Stops code 0 from matching an entry registered with key 0.
    if (virtualKey <= 0)
        return false;
    for (const Entry &e : m_entries) {
        if (e.key == virtualKey) {
            BusSend<PM_HOST_COMMAND>(MessageBus::BusSend, e.command, e.owner);
            return true;
        }
    }
    return false;
}
