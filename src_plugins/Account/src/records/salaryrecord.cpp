// The field dictionary of table salary.
#include "salaryrecord.h"

TABLE_FIELD_LIST &CSalaryRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("worker"), QStringLiteral("员工ID"), 0},
        {QStringLiteral("salary"), QStringLiteral("工资项ID"), 0},
        {QStringLiteral("value"), QStringLiteral("工资额"), 0},
        {QStringLiteral("date"), QStringLiteral("工资日期"), 0},
    };
    return fields;
}
