// The field dictionary of table domain.
#include "domainrecord.h"

// Describes the columns of table domain, with id as key, in one list that is built at the first
// call and shared by its records.
TABLE_FIELD_LIST &CDomainRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("parent"), QStringLiteral("父节点"), 0},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("class"), QStringLiteral("类别"), 0},
        {QStringLiteral("attribute"), QStringLiteral("属性设置"), 0},
        {QStringLiteral("code"), QStringLiteral("代码"), 0},
    };
    return fields;
}
