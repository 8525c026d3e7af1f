// What the charge module offers users: its rights, its menu-bar entries and
// the right each command needs.
#pragma once

#include <cstdint>
#include <vector>

namespace ChargeMenu {

enum class Condition { None, Refund, StdRight, Compact };

struct Right {
    int id;
    const char *name;
    int group;
    Condition condition;   // registered only when that parameter is set
};

struct Entry {
    uint16_t command;
    uint16_t group;
    int bitmap;
    const char *text;
    const char *tooltip;
    int right;
    Condition condition;
};

constexpr int kRightStdRightSetup = 258;   // its entry ignores the "only held rights" mode

const std::vector<Right> &Rights();
const char *RightGroupName(int group);
const std::vector<Entry> &Entries();
int CommandRight(int command);   // 0 for a command the module does not have

} // namespace ChargeMenu
