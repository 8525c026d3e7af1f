// Field dictionary of the role membership table.
#include "subjecttorecord.h"

// Builds the column list once, on the first call, and hands each caller a reference to that same
// list.
TABLE_FIELD_LIST &CSubjectToRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("id"), QStringLiteral("ID"), FIELD_KEY | FIELD_SKIP},
        {QStringLiteral("id_role"), QStringLiteral("角色ID")},
        {QStringLiteral("id_user"), QStringLiteral("用户ID")},
    };
    return fields;
}
