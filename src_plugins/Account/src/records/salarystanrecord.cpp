// The field dictionary of table salarystan.
#include "salarystanrecord.h"

TABLE_FIELD_LIST &CSalaryStanRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("工资项名称"), 0},
        {QStringLiteral("bAddItem"), QStringLiteral("是否为加项"), 0},
    };
    return fields;
}
