// The field dictionary of the class: columns with captions and flags.
#include "resuserecord.h"

TABLE_FIELD_LIST &CResUseRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("res"), QStringLiteral("物品ID"), 0},
        {QStringLiteral("name"), QStringLiteral("物品名称"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("date"), QStringLiteral("使用日期"), 0},
        {QStringLiteral("operator"), QStringLiteral("经办人ID"), 0},
        {QStringLiteral("receiver"), QStringLiteral("领用人ID"), 0},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("type"), QStringLiteral("操作类型"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("batch"), QStringLiteral("批号"), 0},
        {QStringLiteral("validdate"), QStringLiteral("有效期至"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
        // An undo row's use; stored only by the undo itself (NULL on every other row).
        {QStringLiteral("origin"), QStringLiteral("撤销的使用记录ID"), FIELD_SKIP},
    };
    return fields;
}
