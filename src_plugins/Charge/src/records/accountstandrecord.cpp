// The field dictionary of the class: columns in table order with captions and flags.
#include "accountstandrecord.h"

TABLE_FIELD_LIST &CAccountStandRecord::GetFieldList()
{
    // Built once per run, thread-safe; flag changes made with SetFieldSkip hold for every record.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY},
        {QStringLiteral("name"), QStringLiteral("Name"), 0},
        {QStringLiteral("type"), QStringLiteral("Type"), 0},
        {QStringLiteral("checked"), QStringLiteral("Checked"), 0},
    };
    return fields;
}
