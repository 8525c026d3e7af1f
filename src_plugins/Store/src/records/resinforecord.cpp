// The field dictionary of the class: columns with captions and flags.
#include "resinforecord.h"

// Describes the columns of a ledger line: the item, the movement with its type and people, the
// sheet it belongs to and the details of the batch. A line repeats the item's name, unit and size
// beside the item ID in res. The captions mark price as the stock-in price and price_out as the
// stock-out price.
TABLE_FIELD_LIST &CResInfoRecord::GetFieldList()
{
    // Static, so the reference returned below does not point to a list that ends with the call.
    // The column names have to match the strings in the accessors of the class, upper and lower
    // case included as written there.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("res"), QStringLiteral("物品ID"), 0},
        {QStringLiteral("name"), QStringLiteral("物品名称"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("date"), QStringLiteral("日期"), 0},
        {QStringLiteral("operator"), QStringLiteral("经办人ID"), 0},
        {QStringLiteral("receiver"), QStringLiteral("领用人ID"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("type"), QStringLiteral("操作类型"), 0},
        {QStringLiteral("price"), QStringLiteral("入库单价"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("gift"), QStringLiteral("赠品数量"), 0},
        {QStringLiteral("sheet"), QStringLiteral("操作单ID"), 0},
        {QStringLiteral("batch"), QStringLiteral("批号"), 0},
        {QStringLiteral("validdate"), QStringLiteral("有效期至"), 0},
        {QStringLiteral("provider"), QStringLiteral("供应商ID"), 0},
        {QStringLiteral("srcBatch"), QStringLiteral("厂商批号"), 0},
        {QStringLiteral("producer"), QStringLiteral("生产单位"), 0},
        {QStringLiteral("regist"), QStringLiteral("产品注册证"), 0},
        {QStringLiteral("licence"), QStringLiteral("生产企业许可证"), 0},
        {QStringLiteral("price_out"), QStringLiteral("出库单价"), 0},
        {QStringLiteral("brand"), QStringLiteral("品牌"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
