// The field dictionary of the class: columns in table order with captions and flags.
#include "detailrecord.h"

// The names here are spelled as the header's getters and setters pass them, so a new or renamed
// column changes in both places. Only id carries the key flag and only section the skip flag; the
// rest start at 0.
TABLE_FIELD_LIST &CDetailRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("receipt"), QStringLiteral("票据ID"), 0},
        {QStringLiteral("name"), QStringLiteral("项目名称"), 0},
        {QStringLiteral("unit"), QStringLiteral("单位"), 0},
        {QStringLiteral("category"), QStringLiteral("收费分类所属一级分类"), 0},
        {QStringLiteral("finance"), QStringLiteral("收费分类"), 0},
        {QStringLiteral("finance2"), QStringLiteral("财务大类"), 0},
        {QStringLiteral("price"), QStringLiteral("单价"), 0},
        {QStringLiteral("quantity"), QStringLiteral("数量"), 0},
        {QStringLiteral("ratio"), QStringLiteral("优惠比例"), 0},
        {QStringLiteral("fee"), QStringLiteral("金额"), 0},
        {QStringLiteral("description"), QStringLiteral("描述"), 0},
        {QStringLiteral("No"), QStringLiteral("编码"), 0},
        {QStringLiteral("discount_fee"), QStringLiteral("折后金额"), 0},
        {QStringLiteral("bBlock"), QStringLiteral("折扣优惠、金额是否锁定"), 0},
        {QStringLiteral("alias"), QStringLiteral("收费项目别名"), 0},
        {QStringLiteral("fact_pay"), QStringLiteral("明细实收"), 0},
        {QStringLiteral("debt"), QStringLiteral("已还款欠费金额"), 0},
        {QStringLiteral("stdid"), QStringLiteral("收费标准id"), 0},
        {QStringLiteral("inputdate"), QStringLiteral("输入时间"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    // The shared list itself goes out, not a copy: what a caller changes through this reference
    // shows in the other records too.
    return fields;
}

QString CDetailRecord::GetShowName(bool useAlias)
{
    if (useAlias) {
        const QString alias = GetAlias();
        // Only an empty alias falls through to the name; nothing is trimmed here. With alias "A"
        // and name "B" the result is "A" when useAlias is true, and "B" when it is false.
        if (!alias.isEmpty())
            return alias;
    }
    // Reached when no alias was asked for or it is empty; an empty name is returned as it is.
    return GetName();
}
