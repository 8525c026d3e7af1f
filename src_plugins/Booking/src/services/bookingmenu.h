// What the appointment module offers users: its rights, its menu-bar
// buttons and the right each command needs.
#pragma once

#include <cstdint>
#include <vector>

namespace BookingMenu {

constexpr int kRightGroup = 17;
constexpr int kRightList = 800;  // the appointment list form
constexpr int kRightChart = 806; // the appointment chart view
constexpr uint16_t kCommandForm = 1;  // the appointment list form
constexpr uint16_t kCommandChart = 2; // the booking window

struct Right {
    int id;
    const char *name;
};

struct Entry {
    uint16_t command;
    const char *text; // also the tooltip
    int right;
};

const char *RightGroupName();
const std::vector<Right> &Rights();
// In the order they join the menu bar.
const std::vector<Entry> &Entries();
int CommandRight(int command); // 0 for a command the module does not have

} // namespace BookingMenu
