// The field dictionary of the class: columns with captions and flags.
#include "storesheetrecord.h"

// Supplies the column dictionary of a store_sheet row. The list is built on the first call and
// returned by reference, so all CStoreSheetRecord objects share it, and a change made through the
// reference is seen by each of them.
TABLE_FIELD_LIST &CStoreSheetRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("number"), QStringLiteral("编号"), FIELD_SKIP},
        {QStringLiteral("serial"), QStringLiteral("序列号"), 0},
        {QStringLiteral("receiver"), QStringLiteral("领用人ID"), 0},
        {QStringLiteral("date"), QStringLiteral("日期"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("operator"), QStringLiteral("操作员ID"), 0},
        {QStringLiteral("type"), QStringLiteral("操作类型"), 0},
        {QStringLiteral("provider"), QStringLiteral("供应商ID"), 0},
        {QStringLiteral("total"), QStringLiteral("总额"), 0},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
    };
    return fields;
}
