// See labstore.h.
#include "labstore.h"

#include "ordernotice.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <vector>

namespace LabStore {

namespace {

// Changes the order tables inside transactions, reads the yearly fees and fills in missing patient
// names. Both deletion paths describe an order as a DoomedOrder and share DeleteStepsAndLog, so
// that steps and log line stand or fall with the order row. Announcing is kept apart:
// DeletePatientOrders only returns ids, which go to AnnounceDeletedOrders once the transaction has
// committed.
struct DoomedOrder {
    QString id;
    QString note;
    bool local;
};

// The order's steps and its log line (a local order's: the transfer station
// carries the deletion by it), in the caller's transaction, after the order.
bool DeleteStepsAndLog(PFN_BUS_SEND busSend, CRecordsetLease &rs, const DoomedOrder &order)
{
    // The log line is written only after the steps are gone; for an order that is not local,
    // deleting the steps is already success.
    return rs.Execute(QStringLiteral("delete from task_work where task=%1").arg(SqlQuote(order.id)))
           && (!order.local || OrderNotice::Log(busSend, "删除", order.id, order.note, NET_LABORDER_DELETED, rs.Get()));
}

// Deleted only when this call deleted the order: one another desk deleted a
// moment before is neither announced nor logged again.
OrderRemoval DeleteOrderWithSteps(PFN_BUS_SEND busSend, CRecordsetLease &rs, const DoomedOrder &order)
{
    return CTransactionGuard::RunFor<OrderRemoval>(rs.Get(), OrderRemoval::Deleted, OrderRemoval::Failed, [&] {
        if (!rs.Execute(QStringLiteral("delete from task where id=%1").arg(SqlQuote(order.id))))
            return OrderRemoval::Failed;
        // Read straight after the order's own delete, so the count is the order's and not that of
        // its steps, which may well be zero.
        if (rs->GetAffectedRows() == 0)
            return OrderRemoval::Gone;
        return DeleteStepsAndLog(busSend, rs, order) ? OrderRemoval::Deleted : OrderRemoval::Failed;
    });
}

} // namespace

bool DeletePatientOrders(PFN_BUS_SEND busSend, const QString &patientId, QStringList &announce)
{
    announce.clear();
    QStringList local;
    if (!InOneTransaction(busSend, [&](CRecordsetLease &rs) {
            // Starts from empty on each run of the body, so a repeated run could not list an id
            // twice.
            local.clear();
            // "for update" locks the rows until the transaction ends, so nobody changes an order
            // between this read and its delete. An empty section marks a local order.
            const int found = rs.Query(
                QStringLiteral("select id,patName,section from task where patient=%1 order by id for update").arg(SqlQuote(patientId)));
            std::vector<DoomedOrder> orders;
            for (int i = 0; i < found; ++i, rs->MoveNext())
                orders.push_back({rs.Field("id"),
                                  QStringLiteral("患者：%1 删除患者时被关联删除，其下的加工流程也一并删除").arg(rs.Field("patName")),
                                  rs.Field("section").isEmpty()});
            for (const DoomedOrder &order : orders) {
                if (!rs.Execute(QStringLiteral("delete from task where id=%1").arg(SqlQuote(order.id)))
                    || !DeleteStepsAndLog(busSend, rs, order))
                    return false;
                if (order.local)
                    local << order.id;
            }
            // A failed query gives a negative count, skips both loops and must still fail here; a
            // patient without orders (0) is a success.
            return found >= 0;
        }))
        return false;
    // Handed over only after the transaction succeeded; on failure the caller's list stays empty.
    announce = local;
    return true;
}

void AnnounceDeletedOrders(PFN_BUS_SEND busSend, const QStringList &ids)
{
    for (const QString &id : ids)
        OrderNotice::Announce(busSend, NET_LABORDER_DELETED, id.toUtf8());
}

OrderRemoval DeleteOrder(PFN_BUS_SEND busSend, const QString &orderId)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return OrderRemoval::Failed;
    // Read only for the log note. Whether this call removed the order is decided later by the
    // delete itself. The order is passed on as local, so its log line is written.
    const int found = rs.Query(QStringLiteral("select date_send,patName from task where id=%1").arg(SqlQuote(orderId)));
    if (found < 0)
        return OrderRemoval::Failed;
    if (found == 0)
        return OrderRemoval::Gone;
    return DeleteOrderWithSteps(
        busSend, rs,
        {orderId, QStringLiteral("患者：%1 送件日：%2，其下的加工流程也一并删除").arg(rs.Field("patName"), rs.Field("date_send")), true});
}

bool ReplaceStaff(PFN_BUS_SEND busSend, const QString &oldId, const QString &newId)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    QStringList statements;
    // Pairs of table and column that hold a staff id. For ids A and B the first statement sets
    // task.doctor to B where it was A.
    const char *columns[][2] = {{"task", "doctor"}, {"task", "salesman"}, {"task", "Worker"}, {"task", "clearMan"}, {"task_work", "Worker"}};
    for (const auto &[table, column] : columns)
        statements << QStringLiteral("update %1 set %2=%3 where %2=%4")
                          .arg(QLatin1String(table), QLatin1String(column), SqlQuote(newId), SqlQuote(oldId));
    return CTransactionGuard::RunAll(rs.Get(), statements);
}

bool SumYearFees(PFN_BUS_SEND busSend, int year, int (&months)[12])
{
    double sums[12] = {};
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Dates are compared as yyyymmdd text: 2024 gives 20240101 to 20241231.
    const QString first = QString::number(year) + QStringLiteral("0101"), last = QString::number(year) + QStringLiteral("1231");
    if (rs.Query(QStringLiteral("SELECT date_finish, cost from task where date_finish >=%1 and date_finish <=%2 order by date_finish")
                     .arg(SqlQuote(first), SqlQuote(last))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // "20240315" gives "03", so the fee goes to sums[2]; a month outside 1 to 12 is
            // skipped, which keeps the index in range.
            const int month = rs.Field("date_finish").mid(4, 2).toInt();
            if (month >= 1 && month <= 12)
                sums[month - 1] += rs.Field("cost").toDouble();
        }
    }
    // Fractions are cut off after adding, not per order: 10.60 and 10.60 give 21, not 20.
    for (int m = 0; m < 12; ++m)
        months[m] = int(sums[m]);
    return true;
}

void FillPatientNames(PFN_BUS_SEND busSend)
{
    CRecordsetLease orders(busSend);
    if (!orders)
        return;
    // A second recordset, because a name lookup on the first would replace the order list being
    // walked.
    CRecordsetLease patients(busSend);
    if (!patients)
        return;
    BusSend<PM_TABLE_PROGRESS>(busSend, "修复加工单中患者姓名缺失的情况......", 0);
    if (orders.Query(QStringLiteral("select id, patient from task WHERE patName='' and section=''")) <= 0)
        return;
    for (; !orders->IsEOF(); orders->MoveNext()) {
        if (patients.Query(QStringLiteral("select name from patient where id=%1").arg(SqlQuote(orders.Field("patient")))) > 0)
            orders.Execute(QStringLiteral("update task set patName=%1 where id=%2").arg(SqlQuote(patients.Field("name")), SqlQuote(orders.Field("id"))));
    }
}

} // namespace LabStore
