// The rights and menu-bar entries, in the order they are registered and
// added, and the commands with their rights.
#include "storemenu.h"

namespace StoreMenu {

// Keeps three constant tables, built on first use and handed out by reference: the rights, the
// menu-bar buttons and the commands. The module registers the rights at host start and at login
// adds a button for each entry the user is offered. A pressed button comes back as its command
// number, which FindCommand turns into the row naming the right to check and the kind of window to
// open. An entry and the command row of the same number must carry the same right, since one
// filters the button and the other guards the command.
const std::vector<Right> &Rights()
{
    static const std::vector<Right> rights = {
        {420, "物品设置"},
        {422, "删除物品"},
        {423, "可删除有库存量的物品"},
        {430, "入库操作"},
        {431, "出库操作"},
        {433, "退库操作"},
        {434, "库损操作"},
        {435, "盘库操作"},
        {kRightStockInfo, "库存信息查询(以及库存量偏少提醒)"},
        {440, "库存统计"},
        {450, "领用人统计"},
        {460, "单据查询"},
        {kRightExpiry, "有效期查询(以及有效期提醒)"},
        {415, "库存信息显示金额"},
        {940, "处方管理"},
        {934, "修改处方"},
        {945, "药品领用(查看患者药品领用记录)"},
        {935, "处方单入库价格可见"},
        {471, "申领单管理"},
        {472, "申领单审核"},
        {473, "医生库房"},
        {474, "新增使用记录"},
        {475, "撤销使用记录"},
        {476, "采购单管理"},
        {477, "采购单审核"},
        {641, "供应商统计"},
    };
    return rights;
}

const std::vector<Entry> &Entries()
{
    // An entry with this host group goes there instead of the module's own group, so command 11
    // gets two buttons: one with 0 in the own group and one in group 2.
    constexpr uint16_t kDaily = 2;
    static const std::vector<Entry> entries = {
        {3, "物品设置", "录入、管理物品基本信息", 2004, 420, 0},
        {4, "物品入库", "物品入库", 2005, 430, 0},
        {5, "物品出库", "物品出库", 2006, 431, 0},
        {6, "领用退库", "领用人将物品退回库存", 2007, 433, 0},
        {10, "退回厂商", "将已入库的物品退回给厂商", 2007, 433, 0},
        {7, "物品库损", "物品库损", 2008, 434, 0},
        {9, "库存盘点", "库存盘点", 2011, 435, 0},
        {2, "库存单据", "出入库等操作的单据", 2010, 460, 0},
        {1, "查询统计", "查询统计", 2001, kRightStockInfo, 0},
        {8, "有效期查询", "有效期查询", 2013, kRightExpiry, 0},
        {11, "处方管理", "处方管理", 2009, 940, 0},
        {11, "处方", "患者处方信息", 2009, 940, kDaily},
        {12, "患者用药", "患者药品领用记录", 2022, 945, 0},
        {13, "申领管理", "物品申领单据信息", 2029, 471, 0},
        {14, "医生库房", "医生库房领用使用记录", 2035, 473, 0},
        {15, "采购管理", "采购管理", 2046, 476, 0},
        {16, "供应商统计", "供应商统计", 2047, 641, 0},
    };
    return entries;
}

const std::vector<Command> &Commands()
{
    // For operations the fourth field is the ledger type, which need not equal the command number:
    // command 6 opens type 3, command 10 type 6 and command 7 type 4.
    static const std::vector<Command> commands = {
        {3, 420, Action::ItemMaster, 0, nullptr},
        {4, 430, Action::Operation, 1, nullptr},
        {5, 431, Action::Operation, 2, nullptr},
        {6, 433, Action::Operation, 3, nullptr},
        {10, 433, Action::Operation, 6, nullptr},
        {7, 434, Action::Operation, 4, nullptr},
        {2, 460, Action::View, 0, "库存单据"},
        {13, 471, Action::View, 0, "申领管理"},
        {15, 476, Action::View, 0, "采购管理"},
        {1, kRightStockInfo, Action::View, 0, "库存查询"},
        {8, kRightExpiry, Action::Dialog, 0, nullptr},
        {9, 435, Action::StockTaking, 0, nullptr},
        {11, 940, Action::View, 0, "处方管理"},
        {12, 945, Action::View, 0, "患者用药"},
        {14, 473, Action::View, 0, "医生库房"},
        {16, 641, Action::Dialog, 0, nullptr},
    };
    return commands;
}

// The first row with the number wins; an unknown number gives nullptr, on which OnHostCommand does
// nothing. The pointer leads into the static table and must not be freed.
const Command *FindCommand(int command)
{
    for (const Command &row : Commands()) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

} // namespace StoreMenu
