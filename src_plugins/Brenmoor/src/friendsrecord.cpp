/*
 * Describes the columns of a record linking two patients; the list is built once, on first use.
 */
#include "friendsrecord.h"

namespace {

TABLE_FIELD_LIST BuildFieldList()
{
    return {
        {"id", "ID", FIELD_KEY},
        {"ida", "患者1"},
        {"idb", "患者2"},
        {"note", "备注"},
    };
}

} // namespace

TABLE_FIELD_LIST &CFriendsRecord::GetFieldList()
{
    static TABLE_FIELD_LIST fields = BuildFieldList();
    return fields;
}
