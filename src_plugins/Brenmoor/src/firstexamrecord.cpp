/*
 * Describes the record's columns in a list built on the first call; later calls return the same
 * object by reference.
 */
#include "firstexamrecord.h"

namespace {

TABLE_FIELD_LIST BuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"patient", "患者id"},
        {"date", "检查时间"},
        {"doctor", "检查医生id"},
        {"nurse", "护士id"},
        {"note", "备注"},
        {"section", "域", FIELD_SKIP},
    };
}

} // namespace

TABLE_FIELD_LIST &CFirstExamRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = BuildFieldList();
    return fields;
}
