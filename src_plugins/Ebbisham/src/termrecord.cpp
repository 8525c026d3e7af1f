/*
 * Builds the column list of table term once, with id as its key, and shares that one list among
 * all term records.
 */
#include "termrecord.h"

TABLE_FIELD_LIST &CTermRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("code"), QStringLiteral("排序值")},
        {QStringLiteral("name"), QStringLiteral("名称")},
        {QStringLiteral("spell"), QStringLiteral("拼音快捷码")},
        {QStringLiteral("class"), QStringLiteral("类别")},
    };
    return fields;
}
