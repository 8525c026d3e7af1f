// The rights and menu-bar entries, in the order they are registered and added.
#include "tessimormenu.h"

namespace TessimorMenu {

namespace {

// Menu-bar groups of the host.
constexpr uint16_t kSetup = 1;
constexpr uint16_t kDaily = 2;
constexpr uint16_t kFinanceCentre = 4;

} // namespace

const std::vector<RightEntry> &Rights()
{
    // Built on the first call and then kept, so the reference stays valid for later callers. The
    // ids need not rise: 1016 stands between 1002 and 1009.
    static const std::vector<RightEntry> rights = {
        {kRightManage, "会员管理"},
        {kRightOpen, "新建会员卡(开卡)"},
        {kRightBatchOpen, "批量开卡"},
        {kRightEdit, "会员卡修改"},
        {kRightResetPassword, "会员卡密码重置"},
        {kRightRecharge, "充值"},
        {kRightPointsExchange, "积分兑换"},
        {kRightConsume, "消费"},
        {kRightRefund, "退款"},
        {kRightCancel, "注销"},
        {kRightOperationLog, "查看操作记录"},
        {kRightPlans, "会员卡类型/促销活动设置"},
        {kRightBalance, "会员卡余额统计"},
    };
    return rights;
}

const std::vector<Entry> &Entries()
{
    // The right given here decides only whether the button is added.
    // CTessimorModule::OnHostCommand names command and right again, so a new entry needs a branch
    // there too.
    static const std::vector<Entry> entries = {
        {kCommandView, kDaily, 20007, "会员管理", "会员管理", kRightManage},
        {kCommandBalance, kFinanceCentre, 20008, "会员卡余额", "会员卡余额统计", kRightBalance},
        {kCommandPlans, kSetup, 20008, "折扣方案", "折扣方案设置", kRightPlans},
    };
    return entries;
}

} // namespace TessimorMenu
