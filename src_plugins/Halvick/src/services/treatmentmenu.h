// What the treatment module offers users: its rights, its menu-bar entries
// and the right each command needs.
#pragma once

#include <cstdint>
#include <vector>

namespace TreatmentMenu {

struct Right {
    int id;
    const char *name;
    int group;
};

struct Entry {
    uint16_t command;
    uint16_t group;
    int bitmap;
    const char *text;
    const char *tooltip;
    int right;
};

enum Command : int {
    kCommandRecords = 1,
    kCommandStatistics = 2,
    kCommandLog = 3,
    kCommandPhrases = 4,
    kCommandTracking = 5,
};

const std::vector<Right> &Rights();
const char *RightGroupName(int group);
const std::vector<Entry> &Entries();
int CommandRight(int command);   // 0 for a command the module does not have

} // namespace TreatmentMenu
