// The field dictionary of the class: columns with captions and flags.
#include "prescriptionrecord.h"

// Describes the columns of a prescription header in one list that its objects share. The number,
// isPay, isGive and section columns carry FIELD_SKIP, and id carries FIELD_KEY.
TABLE_FIELD_LIST &CPrescriptionRecord::GetFieldList()
{
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("number"), QStringLiteral("编号"), FIELD_SKIP},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("doctor"), QStringLiteral("医生ID"), 0},
        {QStringLiteral("receipt"), QStringLiteral("收费单ID"), 0},
        {QStringLiteral("date"), QStringLiteral("日期"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("isPay"), QStringLiteral("是否付款"), FIELD_SKIP},
        {QStringLiteral("isGive"), QStringLiteral("是否领药"), FIELD_SKIP},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
