/*
 * Reads and trims table Ralliste for display, each call on a recordset lease of its own. Deletions
 * take effect in the table alone, so a list fetched by Waiting earlier still holds the deleted
 * rows.
 */
#include "syncqueuerows.h"

#include "recordsetlease.h"

namespace SyncQueueRows {

std::optional<std::vector<Row>> Waiting(PFN_BUS_SEND busSend)
{
    CRecordsetLease rs(busSend);
    // No waiting rows gives an empty vector; only a negative result counts as failure.
    if (!rs || rs.Query(QStringLiteral("select * from Ralliste where bOK=false order by id")) < 0)
        return std::nullopt;
    std::vector<Row> rows;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        rows.push_back({rs.Field("id"), rs.Field("appId"), rs.Field("token").toInt(), rs.Field("bOK"),
                        rs.Field("time"), rs.Field("count"), rs.Field("bDirect").toInt(),
                        rs.Field("error")});
    }
    return rows;
}

bool DeleteRow(PFN_BUS_SEND busSend, qint64 id)
{
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("delete from Ralliste where id=%1").arg(id));
}

bool DeleteToken(PFN_BUS_SEND busSend, int token)
{
    // bOK is not looked at, so rows already transferred go too.
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("delete from Ralliste where token=%1").arg(token));
}

} // namespace SyncQueueRows
