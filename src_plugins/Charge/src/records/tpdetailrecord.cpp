// The field dictionary of the class: columns in table order with captions and flags.
#include "tpdetailrecord.h"

// One static list serves all CTpDetailRecord objects, and the reference returned is writable.
// Unlike in CStandardRecord, id is the sole FIELD_KEY column; section is flagged FIELD_SKIP
// instead. The captions tell apart columns that look alike: standard is the item's text, while
// stdid is the id of the price-list entry.
TABLE_FIELD_LIST &CTpDetailRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("standard"), QStringLiteral("治疗项目/收费标准"), 0},
        {QStringLiteral("cateid"), QStringLiteral("收费分类所属一级分类id"), 0},
        {QStringLiteral("finance"), QStringLiteral("收费分类id"), 0},
        {QStringLiteral("finance2"), QStringLiteral("财务大类id"), 0},
        {QStringLiteral("tooth"), QStringLiteral("牙位"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("sum"), QStringLiteral("金额"), 0},
        {QStringLiteral("state"), QStringLiteral("治疗进度"), 0},
        {QStringLiteral("receipt"), QStringLiteral("收费票据id"), 0},
        {QStringLiteral("tplan"), QStringLiteral("治疗计划id"), 0},
        {QStringLiteral("code"), QStringLiteral("顺序号"), 0},
        {QStringLiteral("alias"), QStringLiteral("收费项目别名"), 0},
        {QStringLiteral("stdid"), QStringLiteral("收费标准id"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
        {QStringLiteral("date"), QStringLiteral("计划治疗日期"), 0},
    };
    return fields;
}

// Same rule as CStandardRecord::GetShowName, but this table has no name column, so standard takes
// its place. With useAlias false the alias is not read at all.
QString CTpDetailRecord::GetShowName(bool useAlias)
{
    if (useAlias) {
        const QString alias = GetAlias();
        if (!alias.isEmpty())
            return alias;
    }
    return GetStandard();
}
