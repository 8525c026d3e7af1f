// The field dictionary of the class: columns in table order with captions and flags.
#include "repaymentrecord.h"

TABLE_FIELD_LIST &CRepaymentRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("receipt"), QStringLiteral("票据ID"), 0},
        {QStringLiteral("detail"), QStringLiteral("还款明细Id"), 0},
        {QStringLiteral("name"), QStringLiteral("项目名称"), 0},
        {QStringLiteral("category"), QStringLiteral("收费分类所属一级分类"), 0},
        {QStringLiteral("finance"), QStringLiteral("收费分类"), 0},
        {QStringLiteral("finance2"), QStringLiteral("财务大类"), 0},
        {QStringLiteral("alias"), QStringLiteral("收费项目别名"), 0},
        {QStringLiteral("fact_pay"), QStringLiteral("实收金额"), 0},
        {QStringLiteral("repay"), QStringLiteral("欠费票据id"), 0},
        {QStringLiteral("inputdate"), QStringLiteral("输入时间"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}

QString CRepaymentRecord::GetShowName(bool useAlias)
{
    if (useAlias) {
        const QString alias = GetAlias();
        if (!alias.isEmpty())
            return alias;
    }
    return GetName();
}
