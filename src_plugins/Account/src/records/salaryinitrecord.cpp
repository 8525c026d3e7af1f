// The field dictionary of table salaryinit.
#include "salaryinitrecord.h"

TABLE_FIELD_LIST &CSalaryInitRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("worker"), QStringLiteral("员工ID"), 0},
        {QStringLiteral("salary"), QStringLiteral("工资项ID"), 0},
        {QStringLiteral("value"), QStringLiteral("工资额"), 0},
    };
    return fields;
}
