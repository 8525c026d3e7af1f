// The field dictionary of the class: columns in table order with captions and flags.
#include "chargepackagerecord.h"

TABLE_FIELD_LIST &CChargePackageRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("Name"), 0},
        {QStringLiteral("detail"), QStringLiteral("收费标准"), 0},
        {QStringLiteral("code"), QStringLiteral("序号"), 0},
    };
    return fields;
}
