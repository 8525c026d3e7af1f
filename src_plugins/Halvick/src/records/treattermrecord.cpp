// The field dictionary of table treat_term.
#include "treattermrecord.h"

// Describes the columns of treat_term, with id as the key, in one list that is built on the first
// call and shared by all phrase records; the names have to match the accessors of the class and
// the table's steps.
TABLE_FIELD_LIST &CTreatTermRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("code"), QStringLiteral("排序代码"), 0},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("spell"), QStringLiteral("拼音快捷码"), 0},
        {QStringLiteral("class"), QStringLiteral("类别"), 0},
        {QStringLiteral("parent"), QStringLiteral("父节点"), 0},
        {QStringLiteral("col"), QStringLiteral("列"), 0},
    };
    return fields;
}
