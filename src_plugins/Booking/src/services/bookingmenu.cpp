// The rights and menu-bar buttons of the appointment module as one table each.
#include "bookingmenu.h"

namespace BookingMenu {

const char *RightGroupName()
{
    return "预约";
}

// Built on the first call and kept for the whole run, so references to the table and its rows stay
// valid.
const std::vector<Right> &Rights()
{
    static const std::vector<Right> rights = {
        {kRightList, "预约编排"},  {kRightChart, "预约排班"},     {801, "保存预约"},
        {802, "删除预约"},         {804, "预约事项设置"},          {805, "排班管理"},
        {807, "只能查看自己的预约"},
    };
    return rights;
}

const std::vector<Entry> &Entries()
{
    // The order here, not the command number, decides the place in the menu bar.
    static const std::vector<Entry> entries = {
        {kCommandChart, "预约排班", kRightChart},
        {kCommandForm, "预约编排", kRightList},
    };
    return entries;
}

// OnHostCommand refuses a command answered with 0, so no entry may use 0 as its right.
int CommandRight(int command)
{
    for (const Entry &entry : Entries())
        if (entry.command == command)
            return entry.right;
    return 0;
}

} // namespace BookingMenu
