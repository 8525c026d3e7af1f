// The field dictionary of the outbox table.
#include "notemsgrecord.h"

// The outbox columns with their captions are built at the first call and shared by reference, so a
// change to the list reaches every record of the class.
TABLE_FIELD_LIST &CNoteMsgRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("ID"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("Text"), QStringLiteral("短信内容"), 0},
        {QStringLiteral("Box"), QStringLiteral("发送状态"), 0},
        {QStringLiteral("Number"), QStringLiteral("发送对象"), 0},
        {QStringLiteral("Date"), QStringLiteral("预定发送时间"), 0},
        {QStringLiteral("sendTime"), QStringLiteral("实际发送时间"), 0},
    };
    return fields;
}
