// See orderread.h.
#include "orderread.h"

#include "orderimagestore.h"
#include "recordsetlease.h"
#include "sqlquote.h"

namespace {

// The rows a query found, each copied and detached from the recordset; false
// when the statement failed.
template <class Record, class Take>
bool TakeRows(CRecordsetLease &rs, const QString &sql, Take take)
{
    // A negative count means the statement failed; zero rows is a success that never calls take.
    const int rows = rs.Query(sql);
    if (rows < 0)
        return false;
    for (int i = 0; i < rows; ++i, rs->MoveNext()) {
        Record record(rs.Get());
        // The row is copied while the record is still bound, since MoveNext then puts the
        // recordset on another row.
        record.CopyRow();
        record.m_pRecordset = nullptr;
        take(record);
    }
    return true;
}

} // namespace

namespace OrderRead {

bool OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool otherBranches, PatientOrders &read)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Used twice, after "select *" and as the subquery that picks the steps, so both reads cover
    // the same orders.
    const QString orders = QStringLiteral("from task where patient=%1%2")
                               .arg(SqlQuote(patientId), otherBranches ? QString() : QStringLiteral(" and section=''"));
    // The steps are asked for only when the orders were read; if that second query fails, read
    // already holds the orders although the result is false.
    return TakeRows<CTaskRecord>(rs, QStringLiteral("select * ") + orders + QStringLiteral(" order by number"),
                                 [&](const CTaskRecord &order) { read.orders.append(order); })
           && TakeRows<CTaskWorkRecord>(
               rs, QStringLiteral("select * from task_work where task in (select id %1) order by Time_begin").arg(orders),
               [&](CTaskWorkRecord &step) { read.steps[step.GetTask()].append(step); });
}

// Works from the orders already in read, so OfPatient comes first. Indexing the hash creates the
// entry, so each id has one even if no files are filled in.
void AskPictures(PFN_BUS_SEND busSend, PatientOrders &read)
{
    for (CTaskRecord &order : read.orders) {
        for (const QString &id : OrderImageStore::SplitIds(order.GetImages())) {
            const QByteArray picture = id.toUtf8();
            BusSend<PM_IMAGE_GET_FILES>(busSend, picture.constData(), &read.pictures[id]);
        }
    }
}

Outcome Order(PFN_BUS_SEND busSend, const QString &orderId, CTaskRecord &order, QList<CTaskWorkRecord> &steps)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Outcome::Failed;
    QList<CTaskRecord> found;
    if (!TakeRows<CTaskRecord>(rs, QStringLiteral("select * from task where id=%1").arg(SqlQuote(orderId)),
                               [&](const CTaskRecord &row) { found.append(row); }))
        return Outcome::Failed;
    if (found.isEmpty())
        return Outcome::Gone;
    // The caller's order is replaced before the steps are read, so it may be changed even when the
    // outcome is Failed. Steps are added to whatever the list already holds.
    order = found.first();
    return TakeRows<CTaskWorkRecord>(rs, QStringLiteral("select * from task_work where task=%1 order by Time_begin").arg(SqlQuote(orderId)),
                                     [&](const CTaskWorkRecord &step) { steps.append(step); })
               ? Outcome::Read
               : Outcome::Failed;
}

} // namespace OrderRead
