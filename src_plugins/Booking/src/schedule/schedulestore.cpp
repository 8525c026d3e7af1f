// Duty schedule rows in and out; see schedulestore.h.
#include "schedulestore.h"

#include "schedulerecord.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace ScheduleStore {

namespace {
// Load parses begin and end with this pattern; a text that does not fit it gives an invalid
// QDateTime.
const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// The list is emptied before anything can fail, so NoConnection and Failed leave entries empty,
// never with rows of an earlier call. An empty list with Done means that nothing matched, or that
// a personal kind was asked for without a worker, which is answered without touching the database.
Result Load(PFN_BUS_SEND busSend, int kind, const QString &first, const QString &last, const QString &worker,
            QList<Entry> &entries)
{
    entries.clear();
    const bool personal = kind == 3 || kind == 4;
    if (personal && worker.isEmpty())
        return Result::Done;
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QString sql = QStringLiteral("select * from schedule where type=%1").arg(kind);
    // The conditions add up: kind 4 is limited by type, range and worker, kind 2 by type and
    // range, kind 3 by type and worker, other kinds by type alone. Both ends must lie inside the
    // range, so an entry reaching over either edge is left out.
    if (kind == 2 || kind == 4)
        sql += QStringLiteral(" and begin>=%1 and end<=%2").arg(SqlQuote(first), SqlQuote(last));
    if (personal)
        sql += QStringLiteral(" and worker=%1").arg(SqlQuote(worker));
    // Only a negative answer is a failure; with no rows the loop below ends at once and the result
    // is Done.
    if (rs.Query(sql) < 0)
        return Result::Failed;
    // One record serves the whole loop: its getters read the row the recordset stands on, so
    // MoveNext is what changes their answers.
    CScheduleRecord record(rs.Get());
    for (; !rs->IsEOF(); rs->MoveNext()) {
        Entry entry{record.GetId(), record.GetDayofweek(), QDateTime::fromString(record.GetBegin(), kDateTime),
                    QDateTime::fromString(record.GetEnd(), kDateTime), record.GetValid() != 0};
        if (entry.begin.isValid() && entry.end.isValid())
            entries << entry;
    }
    return Result::Done;
}

namespace {

// One entry per span, each with a new id, on the transaction's connection.
bool InsertSpans(PFN_BUS_SEND busSend, IDbRecordset *rs, int kind, bool valid, const QString &worker,
                 const QList<Span> &spans, QStringList &ids)
{
    for (const Span &span : spans) {
        CScheduleRecord record(rs);
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        record.SetId(id);
        record.SetType(kind);
        record.SetValid(valid ? 1 : 0);
        // Without a worker the field is left unset instead of being written as an empty text.
        if (!worker.isEmpty())
            record.SetWorker(worker);
        record.SetDayofweek(span.dayofweek);
        record.SetBegin(span.begin);
        record.SetEnd(span.end);
        // Stopping here makes Replace answer Failed inside its transaction, which takes back the
        // deletes and the spans already inserted.
        if (!record.Insert())
            return false;
        ids << id;
    }
    return true;
}

} // namespace

// The new ids are gathered in newIds and handed to the caller only on Done; after any other result
// ids is empty. With no spans this only deletes, with no deleteIds it only inserts.
Result Replace(PFN_BUS_SEND busSend, const QStringList &deleteIds, int kind, bool valid, const QString &worker,
               const QList<Span> &spans, QStringList &ids)
{
    ids.clear();
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QStringList newIds;
    // A second run after a deadlock starts again from the spans as given.
    const Result result = CTransactionGuard::RunFor<Result>(rs.Get(), Result::Done, Result::Failed, [&] {
        // Ids gathered by a run that was rolled back name rows that do not exist, so they must go
        // before the spans are inserted again.
        newIds.clear();
        // An id of one character is not locked here, though InsertSpans still writes it into the
        // rows.
        if (worker.size() > 1) {
            // The lock comes before the first delete, so a refused worker ends the run with no row
            // touched.
            if (const auto refused = RefusalOf(LockWorkerForSave(rs.Get(), worker), Result::WorkerGone, Result::Failed))
                return *refused;
        }
        for (const QString &id : deleteIds)
            if (!rs.Execute(QStringLiteral("delete from schedule where id=%1").arg(SqlQuote(id))))
                return Result::Failed;
        return InsertSpans(busSend, rs.Get(), kind, valid, worker, spans, newIds) ? Result::Done : Result::Failed;
    });
    if (result == Result::Done)
        ids = newIds;
    return result;
}

Result Delete(PFN_BUS_SEND busSend, const QStringList &ids)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QStringList statements;
    for (const QString &id : ids)
        statements << QStringLiteral("delete from schedule where id=%1").arg(SqlQuote(id));
    // Every selected entry or none.
    return CTransactionGuard::RunAll(rs.Get(), statements) ? Result::Done : Result::Failed;
}

// An empty list can mean no connection, a failed query or no active staff; the caller cannot tell
// these apart.
QStringList WorkerOrder(PFN_BUS_SEND busSend)
{
    QStringList ids;
    CRecordsetLease rs(busSend);
    if (rs && rs.Query(QStringLiteral("select id from worker where bActive=1 order by sequence")) > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            ids << rs.Field("id");
    return ids;
}

Result SwapSequence(PFN_BUS_SEND busSend, const QString &first, const QString &second)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    QMap<QString, int> sequence;
    if (rs.Query(QStringLiteral("select id, sequence from worker where id in(%1,%2)").arg(SqlQuote(first), SqlQuote(second)))
        > 0)
        for (; !rs->IsEOF(); rs->MoveNext())
            sequence[rs.Field("id")] = rs.Field("sequence").toInt();
    if (!sequence.contains(first) || !sequence.contains(second))
        return Result::Done; // nothing stored to exchange
    // Both values were read beforehand, so the first update cannot spoil the second: with first at
    // 3 and second at 7, first gets 7 and second gets 3.
    return CTransactionGuard::RunAll(
               rs.Get(), {QStringLiteral("update worker set sequence=%1 where id=%2").arg(sequence[second]).arg(SqlQuote(first)),
                          QStringLiteral("update worker set sequence=%1 where id=%2").arg(sequence[first]).arg(SqlQuote(second))})
               ? Result::Done
               : Result::Failed;
}

} // namespace ScheduleStore
