// The rights (with their groups) and menu-bar entries, in the order they are registered and added.
#include "chargemenu.h"

namespace ChargeMenu {

namespace {

// Group numbers of the rights. Each one used in Rights() needs its case in RightGroupName, or its
// rights are registered with an empty group name.
constexpr int kCharge = 2;
constexpr int kSearch = 13;
constexpr int kStatistics = 10;
constexpr int kFinance = 8;
constexpr int kPlans = 21;

// Menu-bar groups of the host.
constexpr uint16_t kSetup = 1;
// Numbered apart from the right groups above, so equal values mean different things: 2 is kCharge
// for a right but kDaily for an entry.
constexpr uint16_t kDaily = 2;
constexpr uint16_t kFinanceCentre = 4;
constexpr uint16_t kTracking = 5;

} // namespace

// The table only states each row's condition; CChargeModule::RegisterRights evaluates it. Refund
// rows are registered even while refunds are off, so there the condition does not hold a row back,
// while a StdRight row is skipped when its parameter is 0.
const std::vector<Right> &Rights()
{
    // Built once on the first call and kept, so the returned reference stays valid for later
    // callers. Every right that an entry below names has its row here; a new entry with a new
    // right needs one too, otherwise that right is never registered.
    static const std::vector<Right> rights = {
        {240, "收费信息", kCharge, Condition::None},
        {257, "收银台", kCharge, Condition::None},
        {214, "新划价", kCharge, Condition::None},
        {210, "新收费", kCharge, Condition::None},
        {204, "修改收费", kCharge, Condition::None},
        {261, "调整收费(主要调整缴费方式，修改医生等，【修改收费】包含此权限)", kCharge, Condition::None},
        {255, "修改收费明细", kCharge, Condition::None},
        {216, "修改收费日期", kCharge, Condition::None},
        {259, "修改收款员", kCharge, Condition::None},
        {256, "允许收费明细的数量为负数", kCharge, Condition::None},
        {213, "新退费", kCharge, Condition::None},
        {249, "退费管理", kCharge, Condition::Refund},
        {260, "退费时间不限当天", kCharge, Condition::Refund},
        {250, "收费标准", kCharge, Condition::None},
        {kRightStdRightSetup, "设置收费标准权限", kCharge, Condition::StdRight},
        {208, "作废操作", kCharge, Condition::None},
        {211, "出款操作", kCharge, Condition::None},
        {215, "查看未收费(只进行了划价的)记录", kCharge, Condition::None},
        {251, "收费时，可以修改金额", kCharge, Condition::None},
        {252, "收费时，可以修改优惠以及折扣金额", kCharge, Condition::None},
        {253, "通过收费追踪患者", kCharge, Condition::None},
        {236, "收费票据号查询", kSearch, Condition::None},
        {231, "患者收费余额查询", kSearch, Condition::None},
        {243, "单次欠费查询", kSearch, Condition::None},
        {232, "患者收费总额查询", kSearch, Condition::None},
        {237, "患者收费金额查询", kSearch, Condition::None},
        {233, "医生与收款员查询", kSearch, Condition::None},
        {234, "患者收费备注查询", kSearch, Condition::None},
        {238, "出款记录查询", kSearch, Condition::None},
        {241, "只能查询最后一次出款记录", kSearch, Condition::None},
        {239, "出款记录删除", kSearch, Condition::None},
        {230, "收费统计", kStatistics, Condition::None},
        {242, "收费日志", kFinance, Condition::None},
        {248, "收款员统计", kFinance, Condition::None},
        {821, "财务日报告", kFinance, Condition::None},
        {811, "结算中心", kFinance, Condition::None},
        {812, "收费分类、大类统计", kFinance, Condition::None},
        {247, "收费快捷统计", kFinance, Condition::None},
        {823, "折扣类型统计", kFinance, Condition::None},
        {824, "缴费方式统计", kFinance, Condition::None},
        {1020, "治疗计划管理", kPlans, Condition::None},
        {1021, "新增治疗计划", kPlans, Condition::None},
        {1022, "修改治疗计划", kPlans, Condition::None},
        {1023, "删除治疗计划", kPlans, Condition::None},
        {1024, "根据治疗计划追踪患者", kPlans, Condition::None},
    };
    return rights;
}

const char *RightGroupName(int group)
{
    switch (group) {
    case kCharge:
        return "收费";
    case kSearch:
        return "查询";
    case kStatistics:
        return "统计";
    case kFinance:
        return "财务";
    case kPlans:
        return "治疗计划";
    // An unknown group gives an empty string rather than a null pointer, so the RIGHT_ITEM built
    // from it always carries a readable name.
    default:
        return "";
    }
}

// AddNavigation walks this list from front to back, so the row order, not the command number,
// decides the order in which entries are added.
const std::vector<Entry> &Entries()
{
    // Command numbers must stay unique, because CommandRight stops at the first match. Rights may
    // repeat: 242 opens commands 6, 21 and 22, so granting it grants all three, although 22 is
    // offered only when the compact parameter is set.
    static const std::vector<Entry> entries = {
        {1, kDaily, 2005, "收费信息", "收费信息", 240, Condition::None},
        {16, kDaily, 2056, "收银台", "收银台", 257, Condition::None},
        {3, kSetup, 2007, "收费标准", "收费标准", 250, Condition::None},
        {11, kSetup, 2036, "收费组合", "收费组合", 250, Condition::None},
        {17, kSetup, 2007, "收费权限", "收费权限", kRightStdRightSetup, Condition::StdRight},
        {4, kFinanceCentre, 2006, "收费统计", "收费统计", 230, Condition::None},
        {6, kFinanceCentre, 2005, "收费日志", "收费日志", 242, Condition::None},
        {21, kFinanceCentre, 2005, "收费明细日志", "收费明细日志", 242, Condition::None},
        {22, kFinanceCentre, 2005, "欠费统计", "欠费统计", 242, Condition::Compact},
        {12, kFinanceCentre, 2005, "收款员统计", "收款员统计", 248, Condition::None},
        {18, kFinanceCentre, 2011, "退费管理", "退费管理", 249, Condition::Refund},
        {15, kFinanceCentre, 20007, "财务日报告", "财务日报告", 821, Condition::None},
        {23, kFinanceCentre, 2005, "每日门店收费", "每日门店收费统计", 821, Condition::None},
        {7, kFinanceCentre, 2004, "结算中心", "结算中心", 811, Condition::None},
        {8, kFinanceCentre, 2003, "大类统计", "收费大类统计", 812, Condition::None},
        {9, kFinanceCentre, 2003, "分类统计", "收费分类统计", 812, Condition::None},
        {19, kFinanceCentre, 2005, "折扣统计", "折扣类型统计", 823, Condition::None},
        {20, kFinanceCentre, 2005, "缴费方式统计", "缴费方式统计", 824, Condition::None},
        {10, kTracking, 2033, "收费追踪", "收费追踪", 253, Condition::None},
        {13, kDaily, 20007, "治疗计划", "治疗计划", 1020, Condition::None},
        {14, kTracking, 2018, "治疗计划追踪", "治疗计划追踪", 1024, Condition::None},
    };
    return entries;
}

// Looks the command up by a linear scan, for example 11 gives 250 and 17 gives
// kRightStdRightSetup. The entry's condition plays no part: 18 gives 249 whatever the refund
// parameter says.
int CommandRight(int command)
{
    // The entries carry every command with its right.
    for (const Entry &entry : Entries()) {
        if (entry.command == command)
            return entry.right;
    }
    // OnHostCommand takes 0 as "not a command of this module" and opens nothing, so no entry may
    // carry 0 as its right.
    return 0;
}

} // namespace ChargeMenu
