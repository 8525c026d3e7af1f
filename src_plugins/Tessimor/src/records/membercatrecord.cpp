// The field dictionary of table membercat.
#include "membercatrecord.h"

#include "cardfield.h"

// Lists the plan columns once in a static object that later calls share. Column spelling mixes
// cases, as in pointRatio beside feeratio, and the header's getters and setters use the same
// strings.
TABLE_FIELD_LIST &CMembercatRecord::GetFieldList()
{
    // used_times changes only by relative statements.
    static TABLE_FIELD_LIST fields = {
        CardField("id", "ID", FIELD_KEY),  CardField("catname", "会员类型名"), CardField("pointRatio", "积分系数"),
        CardField("feeratio", "折扣率"),   CardField("type", "类型"),          CardField("start", "开始时间"),
        CardField("end", "结束时间"),      CardField("times", "限制次数"),     CardField("used_times", "已使用折扣次数", FIELD_SKIP),
        CardField("bRound", "是否折后取整"), CardField("max", "最大折扣金额"), CardField("bActive", "是否启用"),
        CardField("bEdit", "是否本地方案"),
    };
    return fields;
}
