// The field dictionary of the class: columns with captions and flags.
#include "storetermrecord.h"

TABLE_FIELD_LIST &CStoreTermRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("code"), QStringLiteral("代码"), 0},
        {QStringLiteral("name"), QStringLiteral("名称"), 0},
        {QStringLiteral("parent"), QStringLiteral("父节点"), 0},
        {QStringLiteral("state"), QStringLiteral("属性"), 0},
    };
    return fields;
}
