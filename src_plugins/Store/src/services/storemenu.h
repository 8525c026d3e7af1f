// What the stock module offers users: its rights, its menu-bar buttons and
// the right each command needs.
#pragma once

#include <cstdint>
#include <vector>

namespace StoreMenu {

constexpr int kRightGroup = 4;
constexpr const char *kRightGroupName = "库存/药房";
constexpr const char *kMenuGroupName = "库存/药品";

constexpr int kRightExpiry = 470;    // expiry query and its reminder tab
constexpr int kRightStockInfo = 410; // stock query and the low-stock tab
constexpr int kRightNewUse = 474;    // recording a use of a doctor's store
constexpr int kRightUndoUse = 475;   // undoing one

struct Right {
    int id;
    const char *name;
};

struct Entry {
    uint16_t command;
    const char *text;
    const char *tooltip;
    int bitmap;
    int right;
    uint16_t hostGroup;   // 0: the module's own group "库存/药品"
};

// What a command opens.
enum class Action { None, ItemMaster, Operation, View, Dialog, StockTaking };

struct Command {
    int command;
    int right;
    Action action;
    int operationType;   // STOCK_OP_ type of Action::Operation
    const char *view;    // view class name, or the title of the view
};

const std::vector<Right> &Rights();
const std::vector<Entry> &Entries();
const std::vector<Command> &Commands();
const Command *FindCommand(int command);

} // namespace StoreMenu
