// The field dictionary of table review_config, in table order.
#include "reviewconfigrecord.h"

// Builds the column list once, on the first call, and shares it by reference between all rule
// records; its names must match those the getters and setters use, and id is the key.
TABLE_FIELD_LIST &CReviewConfigRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("Id"), FIELD_KEY},
        {QStringLiteral("revname"), QStringLiteral("名称"), 0},
        {QStringLiteral("revcheck"), QStringLiteral("是否启用"), 0},
        {QStringLiteral("revhalf"), QStringLiteral("特殊编号"), 0},
        {QStringLiteral("revspantime"), QStringLiteral("时间间隔"), 0},
        {QStringLiteral("detail"), QStringLiteral("收费明细"), 0},
        {QStringLiteral("revman"), QStringLiteral("回访人类型"), 0},
    };
    return fields;
}
