// The field dictionary of the class: columns in table order with captions and flags.
#include "stdrightrecord.h"

TABLE_FIELD_LIST &CStdRightRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("worker"), QStringLiteral("员工ID"), 0},
        {QStringLiteral("standard"), QStringLiteral("收费标准ID"), 0},
        {QStringLiteral("vaildpos"), QStringLiteral("有权限牙位"), 0},
    };
    return fields;
}
