// The field dictionary of the class: columns with captions and flags.
#include "bookingrecord.h"

TABLE_FIELD_LIST &CBookingRecord::GetFieldList()
{
    // Built once per run; missed keeps the database default, section and
    // state are written only at the head office, where the module clears
    // their skip flag at login.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("name"), QStringLiteral("患者姓名"), 0},
        {QStringLiteral("doctor"), QStringLiteral("医生ID"), 0},
        {QStringLiteral("date"), QStringLiteral("预约日期"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("aim"), QStringLiteral("预约事项"), 0},
        {QStringLiteral("begin"), QStringLiteral("开始时间"), 0},
        {QStringLiteral("end"), QStringLiteral("结束时间"), 0},
        {QStringLiteral("confirmed"), QStringLiteral("是否确认"), 0},
        {QStringLiteral("mobile"), QStringLiteral("手机"), 0},
        {QStringLiteral("operator"), QStringLiteral("操作人"), 0},
        {QStringLiteral("time_mark"), QStringLiteral("最后修改时间"), 0},
        {QStringLiteral("missed"), QStringLiteral("是否失约"), FIELD_SKIP},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
        {QStringLiteral("state"), QStringLiteral("状态"), FIELD_SKIP},
    };
    return fields;
}
