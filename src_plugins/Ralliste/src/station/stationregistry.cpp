/*
 * Inserts, refreshes and deletes station rows on a leased recordset. Times come from the
 * database's NOW(), so a wrong workstation clock cannot make a station look stale.
 */
#include "stationregistry.h"

#include "recordsetlease.h"
#include "sqlquote.h"

#include <QSysInfo>

namespace StationRegistry {

// A duplicate id changes just seen; host stays as first written.
bool Announce(PFN_BUS_SEND busSend, const QString &stationId)
{
    CRecordsetLease rs(busSend);
    return rs && !stationId.isEmpty()
           && rs.Execute(QStringLiteral("INSERT INTO RallisteStation(id,host,seen) VALUES(%1,%2,NOW()) "
                                        "ON DUPLICATE KEY UPDATE seen=NOW()")
                             .arg(SqlQuote(stationId), SqlQuote(QSysInfo::machineHostName().left(64))));
}

void Withdraw(PFN_BUS_SEND busSend, const QString &stationId)
{
    CRecordsetLease rs(busSend);
    if (rs)
        rs.Execute(QStringLiteral("DELETE FROM RallisteStation WHERE id=%1").arg(SqlQuote(stationId)));
}

// A failed lease or query also gives false, like no station.
bool AnyRunning(PFN_BUS_SEND busSend)
{
    CRecordsetLease rs(busSend);
    return rs && rs.Query(QStringLiteral("SELECT id FROM RallisteStation WHERE seen >= NOW() - INTERVAL %1 MINUTE LIMIT 1")
                              .arg(kFreshMinutes)) > 0;
}

} // namespace StationRegistry
