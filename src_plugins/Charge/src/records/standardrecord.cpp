// The field dictionary of the class: columns in table order with captions and flags.
#include "standardrecord.h"

// Returns the one shared list by reference, so a change made through it reaches each
// CStandardRecord, not just the object it was called on. Both id and section carry FIELD_KEY here,
// so a row is keyed by the pair. The names must match the strings the header's getters and setters
// pass.
TABLE_FIELD_LIST &CStandardRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("category"), QStringLiteral("收费大类"), 0},
        {QStringLiteral("name"), QStringLiteral("项目名称"), 0},
        {QStringLiteral("spell"), QStringLiteral("拼音快捷码"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("code"), QStringLiteral("排序字段"), 0},
        {QStringLiteral("canedit"), QStringLiteral("可否浮动"), 0},
        {QStringLiteral("No"), QStringLiteral("编码"), 0},
        {QStringLiteral("intension"), QStringLiteral("项目内涵"), 0},
        {QStringLiteral("state"), QStringLiteral("说明"), 0},
        {QStringLiteral("alias"), QStringLiteral("项目名称别名"), 0},
        {QStringLiteral("price2"), QStringLiteral("单价2"), 0},
        {QStringLiteral("price3"), QStringLiteral("单价3"), 0},
        {QStringLiteral("price4"), QStringLiteral("单价4"), 0},
        {QStringLiteral("finance"), QStringLiteral("财务分类"), 0},
        {QStringLiteral("discount"), QStringLiteral("开关量"), 0},
        {QStringLiteral("bStop"), QStringLiteral("是否停用"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_KEY},
    };
    return fields;
}

QString CStandardRecord::GetShowName(bool useAlias)
{
    // A null or empty alias falls through to the name, so callers need no check of their own.
    if (useAlias) {
        const QString alias = GetAlias();
        if (!alias.isEmpty())
            return alias;
    }
    return GetName();
}

double CStandardRecord::GetPriceByLevel(int level)
{
    // The level is not the column's number: level 1 reads price2, level 2 reads price3, but level
    // 4 reads price4. A result of 0.0 can also be a stored price, so it does not prove the level
    // unknown.
    switch (level) {
    case 0:
        return GetPrice();
    case 1:
        return GetPrice2();
    case 2:
        return GetPrice3();
    case 4:
        return GetPrice4();
    default:
        return 0.0;   // there is no level 3
    }
}
