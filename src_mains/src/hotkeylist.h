// The hot keys modules register: a key press anywhere in the main window
// becomes PM_HOST_COMMAND to the module of the first entry with that key.
#pragma once

#include "bus.h"

#include <vector>

class CHotKeyList {
public:
    struct Entry {
        uint8_t command;
        uint8_t key;              // virtual-key code
        MODULE_HANDLE owner;
    };

    void AddHotKey(HOTKEY_CODE code, MODULE_HANDLE owner);
    // Sends the command of the first entry with that key; false when none.
    bool Fire(int virtualKey) const;

    const std::vector<Entry> &entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;   // registration order; never shrinks
};
