// The field dictionary of the class: columns in table order with captions and flags.
#include "chargetotalrecord.h"

TABLE_FIELD_LIST &CChargeTotalRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("client"), QStringLiteral("患者ID"), 0},
        {QStringLiteral("balance"), QStringLiteral("本地累积余额"), 0},
        {QStringLiteral("sum"), QStringLiteral("本地收费总额"), 0},
        {QStringLiteral("chainbalance"), QStringLiteral("远程余额"), 0},
        {QStringLiteral("chainsum"), QStringLiteral("远程总额"), 0},
    };
    return fields;
}
