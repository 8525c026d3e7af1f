// See workspacestore.h.
#include "workspacestore.h"

#include "taskrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// Shared by LoadRecent and ReadOrder, each of which appends its condition directly after "where ".
// Every field WorkSpaceRowOf reads must be in this list.
const char kWorkSpaceSelect[] = "select id,number,jgsid,patient,patName,type,salesman,date_send,stage from task where ";

WorkSpaceOrder WorkSpaceRowOf(CRecordsetLease &rs)
{
    // The values fill WorkSpaceOrder by position, so their order must follow the struct's. The
    // number column has no field of its own: it goes into the shown jgsid.
    return {rs.Field("id"),       CTaskRecord::ShownNumber(rs.Field("jgsid"), rs.Field("number")),
            rs.Field("patient"), rs.Field("patName"),
            rs.Field("type"),     rs.Field("salesman"),  rs.Field("date_send"), rs.Field("stage")};
}

// The day as quoted text of eight digits without separators, the form LoadRecent compares
// date_send with.
QString SendDay(const QDate &day)
{
    return SqlQuote(day.toString(QStringLiteral("yyyyMMdd")));
}

} // namespace

namespace WorkSpaceStore {

bool LoadRecent(PFN_BUS_SEND busSend, const QDate &today, int days, QList<WorkSpaceOrder> &orders)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Both ends count: days 7 covers today and the seven days before it, eight in all. For 0 or
    // less the range gives way to a plain comparison with today.
    const QString condition = days > 0 ? QStringLiteral("date_send>=%1 and date_send<=%2").arg(SendDay(today.addDays(-days)), SendDay(today))
                                       : QStringLiteral("date_send=%1").arg(SendDay(today));
    // Reached only with a connection, so a false return leaves the caller's list as it was; no
    // rows still means true, with an empty list.
    orders.clear();
    if (rs.Query(QLatin1String(kWorkSpaceSelect) + condition) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            orders << WorkSpaceRowOf(rs);
    }
    return true;
}

bool ReadOrder(PFN_BUS_SEND busSend, const QString &orderId, WorkSpaceOrder &order)
{
    CRecordsetLease rs(busSend);
    // No connection, a failed query and an unknown id all end here, before order is assigned.
    if (!rs || rs.Query(QLatin1String(kWorkSpaceSelect) + QStringLiteral("id=%1").arg(SqlQuote(orderId))) <= 0)
        return false;
    order = WorkSpaceRowOf(rs);
    return true;
}

bool WriteStage(PFN_BUS_SEND busSend, const QString &orderId, const QString &stage)
{
    return CRecordsetLease::ExecuteOne(busSend,
                                       QStringLiteral("update task set stage=%1 where id=%2").arg(SqlQuote(stage), SqlQuote(orderId)));
}

} // namespace WorkSpaceStore
