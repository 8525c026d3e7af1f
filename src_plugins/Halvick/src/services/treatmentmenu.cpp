// The rights (with their groups) and menu-bar entries, in the order they are
// registered and added.
#include "treatmentmenu.h"

namespace TreatmentMenu {

namespace {

constexpr int kRecords = 7;
constexpr int kStatistics = 10;

// Menu-bar groups of the host.
constexpr uint16_t kSetup = 1;
constexpr uint16_t kDaily = 2;
constexpr uint16_t kLogs = 3;
constexpr uint16_t kTracking = 5;
constexpr uint16_t kReports = 6;

} // namespace

const std::vector<Right> &Rights()
{
    static const std::vector<Right> rights = {
        {120, "浏览病历", kRecords},
        {123, "新增病历", kRecords},
        {127, "只能给复诊医生是自己的患者新增病历", kRecords},
        {131, "修改病历", kRecords},
        {125, "删除病历", kRecords},
        {129, "修改助理医生", kRecords},
        {130, "修改护士", kRecords},
        {126, "打印病历", kRecords},
        {711, "病历词语、模板维护", kRecords},
        {122, "门诊日志", kRecords},
        {132, "根据病历追踪患者", kRecords},
        {121, "诊疗统计", kStatistics},
    };
    return rights;
}

const char *RightGroupName(int group)
{
    return group == kRecords ? "病历" : "";
}

const std::vector<Entry> &Entries()
{
    static const std::vector<Entry> entries = {
        {kCommandRecords, kDaily, 2007, "病历", "病历", 120},
        {kCommandStatistics, kReports, 2008, "病历统计", "录入的病历数量的统计", 121},
        {kCommandPhrases, kSetup, 2009, "病历短语", "病历短语、模板维护", 711},
        {kCommandLog, kLogs, 2012, "门诊日志", "门诊日志", 122},
        {kCommandTracking, kTracking, 2020, "病历追踪", "病历追踪", 132},
    };
    return entries;
}

// Every command, the tracking view's too, needs the right of its entry.
int CommandRight(int command)
{
    for (const Entry &entry : Entries()) {
        if (entry.command == command)
            return entry.right;
    }
    return 0;
}

} // namespace TreatmentMenu
