// The field dictionary of the class: columns with captions and flags.
#include "bookingitemrecord.h"

TABLE_FIELD_LIST &CBookingItemRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("tag"), QStringLiteral("索引"), 0},
        {QStringLiteral("defLong"), QStringLiteral("默认预约时间长度"), 0},
        {QStringLiteral("color"), QStringLiteral("标识颜色"), 0},
        {QStringLiteral("type"), QStringLiteral("事项类型"), 0},
    };
    return fields;
}
