// The field dictionary of the class: columns with captions and flags.
#include "rescoderecord.h"

// Describes the columns of the item master. The current quantity and the average cost price carry
// FIELD_SKIP, while the minimum stock and the stock-in and stock-out prices are unflagged. Unlike
// the other row classes here, this one has no section column.
TABLE_FIELD_LIST &CResCodeRecord::GetFieldList()
{
    // Lives as long as the program, so callers may keep the reference; the entries are created
    // just once.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("sNumber"), QStringLiteral("编号"), 0},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("min"), QStringLiteral("最小库存量"), 0},
        {QStringLiteral("quantity"), QStringLiteral("当前库存量"), FIELD_SKIP},
        {QStringLiteral("price"), QStringLiteral("平均价格(成本价)"), FIELD_SKIP},
        {QStringLiteral("class"), QStringLiteral("库存分类"), 0},
        {QStringLiteral("spell"), QStringLiteral("拼音快捷码"), 0},
        {QStringLiteral("CheckDate"), QStringLiteral("有无有效期"), 0},
        {QStringLiteral("plant"), QStringLiteral("生产厂商"), 0},
        {QStringLiteral("bShow"), QStringLiteral("是否显示"), 0},
        {QStringLiteral("price_in"), QStringLiteral("入库单价"), 0},
        {QStringLiteral("price_out"), QStringLiteral("出库单价"), 0},
        {QStringLiteral("howuse"), QStringLiteral("默认用法用量"), 0},
    };
    return fields;
}
