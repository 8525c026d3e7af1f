// Field dictionary of the role rights table.
#include "authorityrecord.h"

// Builds the column list on the first call and hands each caller that same modifiable list, shared
// by all records.
TABLE_FIELD_LIST &CAuthorityRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY | FIELD_SKIP},
        {QStringLiteral("id_role"), QStringLiteral("角色ID")},
        {QStringLiteral("id_module"), QStringLiteral("权限项ID")},
    };
    return fields;
}
