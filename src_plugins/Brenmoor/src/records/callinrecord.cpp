/*
 * Supplies the columns of a call record with their captions, and marks id as the key.
 */
#include "callinrecord.h"

namespace {

TABLE_FIELD_LIST BuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"date", "来电日期"},
        {"calltime", "来电时间"},
        {"patient", "患者id"},
        {"name", "患者姓名"},
        {"number", "病历号"},
        {"phone", "来电号码"},
        {"state", "状态"},
        {"channel", "来电通道"},
    };
}

} // namespace

TABLE_FIELD_LIST &CCallinRecord::GetFieldList()
{
    // Built on the first call and shared by reference, so a change to it would affect every call
    // record.
    static TABLE_FIELD_LIST fields = BuildFieldList();
    return fields;
}
