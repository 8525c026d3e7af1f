// The field dictionary of table Ralliste.
#include "rallisterecord.h"

TABLE_FIELD_LIST &CRallisteRecord::GetFieldList()
{
    // One static list serves all objects of the class. SyncQueue::Pend updates two of these
    // columns when a record is queued again: bOK returns to 0 and changes rises by one, say from 2
    // to 3.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY | FIELD_SKIP},
        {QStringLiteral("appId"), QStringLiteral("AppId"), 0},
        {QStringLiteral("token"), QStringLiteral("应用标识"), 0},
        {QStringLiteral("bOK"), QStringLiteral("传送结果"), 0},
        {QStringLiteral("time"), QStringLiteral("传送时的时间"), 0},
        {QStringLiteral("count"), QStringLiteral("重传次数"), 0},
        {QStringLiteral("bDirect"), QStringLiteral("重传类型"), 0},
        {QStringLiteral("domain"), QStringLiteral("目标域"), 0},
        {QStringLiteral("changes"), QStringLiteral("修改次数"), 0},
    };
    return fields;
}
