// The field dictionary of the class: columns in table order with captions and flags.
#include "categoryrecord.h"

TABLE_FIELD_LIST &CCategoryRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("大类名称"), 0},
        {QStringLiteral("code"), QStringLiteral("排序字段"), 0},
        {QStringLiteral("type"), QStringLiteral("大类类型"), 0},
        {QStringLiteral("parent"), QStringLiteral("上级分类"), 0},
    };
    return fields;
}
