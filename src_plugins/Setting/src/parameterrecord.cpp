// The field dictionary of table parameter.
#include "parameterrecord.h"

// Built on the first call and shared by all records, so a change made through the returned
// reference reaches each of them. Only id is marked as key.
TABLE_FIELD_LIST &CParameterRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("参数名称")},
        {QStringLiteral("nameC"), QStringLiteral("参数名称中文")},
        {QStringLiteral("intValue"), QStringLiteral("int值")},
        {QStringLiteral("strValue"), QStringLiteral("str值")},
        {QStringLiteral("fValue"), QStringLiteral("float值")},
        {QStringLiteral("type"), QStringLiteral("类型，是否是系统参数")},
    };
    return fields;
}
