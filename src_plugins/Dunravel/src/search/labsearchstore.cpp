// See labsearchstore.h.
#include "labsearchstore.h"

#include "taskrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// Turns one page of the task table into plain LabSearchOrder values that outlive the recordset.
// ByNumber and BySendDate supply the select with its conditions; LabSearchPage adds scope, order
// and limit, runs it and passes each row to LabSearchOrderOf.
LabSearchOrder LabSearchOrderOf(CTaskRecord &row)
{
    row.CopyRow();
    // The pointer is cleared after the copy, not before, since the row comes from that recordset.
    row.m_pRecordset = nullptr;
    LabSearchOrder order;
    order.jgsid = row.GetValue(QStringLiteral("jgsid"));
    order.shownNumber = CTaskRecord::ShownNumber(order.jgsid, row.GetValue(QStringLiteral("number")));
    order.patient = row.GetPatient();
    order.patName = row.GetPatName();
    order.doctor = row.GetDoctor();
    order.plant = row.GetPlant();
    order.category = row.GetCategory();
    order.type = row.GetType();
    order.dateSend = row.GetValue(QStringLiteral("date_send"));
    order.dateTry = row.GetValue(QStringLiteral("date_try"));
    order.dateFinish = row.GetValue(QStringLiteral("date_finish"));
    order.color = row.GetValue(QStringLiteral("color"));
    order.cost = row.GetCost();
    order.note = row.GetValue(QStringLiteral("note"));
    return order;
}

// page counts from 0, so page 2 gives limit 200,100. False means only that there was no
// connection; a query without a positive result returns true with an empty list.
bool LabSearchPage(PFN_BUS_SEND busSend, const QString &select, const QString &scope, int page, QList<LabSearchOrder> &orders)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Ordered by the unique number, so that pages never repeat or skip a row.
    const QString sql = QStringLiteral("%1 and %2 order by number limit %3,%4")
                            .arg(select, scope.isEmpty() ? QStringLiteral("1=1") : scope)
                            .arg(page * LabSearchStore::kPageRows)
                            .arg(LabSearchStore::kPageRows);
    // Cleared only once a connection exists, so on false the caller's list is as it was.
    orders.clear();
    if (rs.Query(sql) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            CTaskRecord row(rs.Get());
            orders << LabSearchOrderOf(row);
        }
    }
    return true;
}

} // namespace

namespace LabSearchStore {

bool ByNumber(PFN_BUS_SEND busSend, const QString &text, const QString &scope, int page, QList<LabSearchOrder> &orders)
{
    return LabSearchPage(busSend, QStringLiteral("select * from task where jgsid like %1").arg(SqlLikeContains(text)), scope, page,
                         orders);
}

bool BySendDate(PFN_BUS_SEND busSend, const QDate &from, const QDate &to, const QString &doctor, const QString &scope,
                int page, QList<LabSearchOrder> &orders)
{
    // Both ends are part of the condition, as yyyyMMdd text; nothing swaps them, so a from later
    // than to finds no orders.
    return LabSearchPage(busSend,
                         QStringLiteral("select * from task where date_send>=%1 and date_send<=%2 and doctor=%3")
                             .arg(SqlQuote(from.toString(QStringLiteral("yyyyMMdd"))),
                                  SqlQuote(to.toString(QStringLiteral("yyyyMMdd"))), SqlQuote(doctor)),
                         scope, page, orders);
}

} // namespace LabSearchStore
