// What the member-card module offers users: its rights and its menu-bar
// entries with the right each needs.
#pragma once

#include <cstdint>
#include <vector>

namespace TessimorMenu {

constexpr int kRightGroup = 11;
constexpr const char *kRightGroupName = "会员";

// Rights checked in the module's windows and services.
enum Right : int {
    kRightManage = 1001,
    kRightOpen = 1002,
    kRightRecharge = 1003,
    kRightConsume = 1004,
    kRightCancel = 1005,
    kRightPlans = 1007,
    kRightOperationLog = 1008,
    kRightEdit = 1009,
    kRightPointsExchange = 1010,
    kRightResetPassword = 1014,
    kRightRefund = 1015,
    kRightBatchOpen = 1016,
    kRightBalance = 1017,
};

enum Command : uint16_t { kCommandView = 1, kCommandPlans = 2, kCommandBalance = 3 };

struct RightEntry {
    int id;
    const char *name;
};

struct Entry {
    uint16_t command;
    uint16_t group;
    int bitmap;
    const char *text;
    const char *tooltip;
    int right;
};

const std::vector<RightEntry> &Rights();
const std::vector<Entry> &Entries();

} // namespace TessimorMenu
