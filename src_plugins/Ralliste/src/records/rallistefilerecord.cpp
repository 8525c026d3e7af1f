// The field dictionary of table RallisteFile.
#include "rallistefilerecord.h"

TABLE_FIELD_LIST &CRallisteFileRecord::GetFieldList()
{
    // Built on the first call and shared by all objects of the class, so changes through the
    // reference reach them all.
    static TABLE_FIELD_LIST fields = {
        {QStringLiteral("way"), QStringLiteral("方向"), FIELD_KEY},
        {QStringLiteral("source"), QStringLiteral("原文件"), FIELD_KEY},
        {QStringLiteral("copy"), QStringLiteral("副本"), 0},
    };
    return fields;
}
