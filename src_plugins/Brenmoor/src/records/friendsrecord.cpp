/*
 * Supplies the column list of friends and finds a patient's links in both directions.
 */
#include "friendsrecord.h"

#include "sqlquote.h"

namespace {

TABLE_FIELD_LIST FriendsBuildFieldList()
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
    static TABLE_FIELD_LIST fields = FriendsBuildFieldList();
    return fields;
}

int CFriendsRecord::QueryLinksOf(const QString &patient)
{
    // Quoted once, because the single arg below fills both places marked %1.
    const QString id = SqlQuote(patient);
    return m_pRecordset->Query(QStringLiteral("select * from friends where ida=%1 or idb=%1").arg(id).toUtf8().constData());
}
