// The field dictionary of table review, in table order.
#include "reviewrecord.h"

// Builds the column list of review once, on the first call, and returns the same list by reference
// to each record, so a change made through it would reach them all. The names must match those the
// getters and setters use. id is the key, and section alone carries FIELD_SKIP, as a column this
// module reads but does not write.
TABLE_FIELD_LIST &CReviewRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("reviewer"), QStringLiteral("回访人ID"), 0},
        {QStringLiteral("review_date"), QStringLiteral("回访日期"), 0},
        {QStringLiteral("patient"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("treatment_date"), QStringLiteral("患病日期"), 0},
        {QStringLiteral("doctor"), QStringLiteral("医生ID"), 0},
        {QStringLiteral("contentment"), QStringLiteral("评分"), 0},
        {QStringLiteral("reason"), QStringLiteral("不满意原因"), 0},
        {QStringLiteral("treatment_id"), QStringLiteral("生成回访记录的原因对象"), 0},
        {QStringLiteral("revname"), QStringLiteral("回访设置的id"), 0},
        {QStringLiteral("firstvisit"), QStringLiteral("回访设置的OtherCode"), 0},
        {QStringLiteral("note"), QStringLiteral("备注"), 0},
        {QStringLiteral("visitcon"), QStringLiteral("回访内容"), 0},
        {QStringLiteral("section"), QStringLiteral("域"), FIELD_SKIP},
    };
    return fields;
}
