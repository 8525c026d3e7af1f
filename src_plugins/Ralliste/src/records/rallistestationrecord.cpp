// The field dictionary of table RallisteStation.
#include "rallistestationrecord.h"

// The static list is built on the first call and returned by reference, so all records share one
// list.
TABLE_FIELD_LIST &CRallisteStationRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("host"), QStringLiteral("工作站"), 0},
        {QStringLiteral("seen"), QStringLiteral("最近运行时间"), 0},
    };
    return fields;
}
