// The field dictionary of the class: columns with captions and flags.
#include "schedulerecord.h"

// Describes the schedule columns for the record class, with id flagged as the key.
TABLE_FIELD_LIST &CScheduleRecord::GetFieldList()
{
    // One list serves all records of the class; it is returned by non-const reference, so a
    // caller's change lasts for the rest of the run.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("type"), QStringLiteral("排班类型"), 0},
        {QStringLiteral("dayofweek"), QStringLiteral("一周中的第几天"), 0},
        {QStringLiteral("begin"), QStringLiteral("开始时间"), 0},
        {QStringLiteral("end"), QStringLiteral("结束时间"), 0},
        {QStringLiteral("worker"), QStringLiteral("员工ID"), 0},
        {QStringLiteral("valid"), QStringLiteral("是否为有效工作时间"), 0},
    };
    return fields;
}
