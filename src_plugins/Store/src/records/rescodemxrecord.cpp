// The field dictionary of the class: columns with captions and flags.
#include "rescodemxrecord.h"

// Describes the columns of an item's batch, from its origin and expiry to its three prices. The
// captions tell similar names apart: no is the batch number, while srcBatch is the manufacturer's
// own.
TABLE_FIELD_LIST &CRescodeMxRecord::GetFieldList()
{
    // The list is built on the first call and the same one is returned afterwards. A column added
    // here also needs a getter and setter in the class if code is to reach it by method.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("resid"), QStringLiteral("物品ID"), 0},
        {QStringLiteral("no"), QStringLiteral("批号"), 0},
        {QStringLiteral("date"), QStringLiteral("进货日期"), 0},
        {QStringLiteral("validdate"), QStringLiteral("有效日期"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("price"), QStringLiteral("入库单价"), 0},
        {QStringLiteral("card"), QStringLiteral("磁卡"), 0},
        {QStringLiteral("srcBatch"), QStringLiteral("厂商批号"), 0},
        {QStringLiteral("producer"), QStringLiteral("生产厂商"), 0},
        {QStringLiteral("regist"), QStringLiteral("产品注册证"), 0},
        {QStringLiteral("licence"), QStringLiteral("生产许可证"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("size"), QStringLiteral("规格"), 0},
        {QStringLiteral("price_out"), QStringLiteral("出库单价"), 0},
        {QStringLiteral("brand"), QStringLiteral("品牌"), 0},
        {QStringLiteral("average_price"), QStringLiteral("平均价格"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
