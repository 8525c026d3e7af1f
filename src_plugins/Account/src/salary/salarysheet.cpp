/*
 * Reads the amounts of the salary sheet and writes its edits back. LoadMonth and LoadRange share
 * LoadEntries; the entries of a range carry no id, since each may sum several rows. Save takes the
 * cell lock and passes every edit through SaveEdit within the transaction of SaveEach: an edit
 * with an id becomes a compared update, one without an id an insert after a look for an existing
 * row.
 */
#include "salarysheet.h"

#include "salaryrecord.h"

#include "namedlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace SalarySheet {

namespace {

// Appends without clearing, so the caller brings an empty list for a fresh load. The statement
// must name its columns worker, salary and value, which is why the sum of a range is aliased to
// value.
bool LoadEntries(PFN_BUS_SEND busSend, const QString &sql, bool withId, QList<Entry> &entries)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int found = rs.Query(sql);
    for (int i = 0; i < found && !rs->IsEOF(); ++i, rs->MoveNext())
        entries.append({withId ? rs.Field("id") : QString(), rs.Field("worker"), rs.Field("salary"),
                        rs.Field("value").toDouble(), rs.Field("value")});
    return true;
}

// A cell's row is one per worker, month and item: new rows are filed one
// desk at a time, each after looking again.
class CSalaryCellLock : public CNamedLock {
public:
    // Named locks are server-wide in MySQL; DATABASE() in the name keeps two databases on one
    // server from waiting for each other.
    explicit CSalaryCellLock(IDbRecordset *recordset)
        : CNamedLock(recordset, QStringLiteral("CONCAT('q8_salary_cell_', DATABASE())"))
    {
    }
};

SaveResult UpdateEdit(IDbRecordset *recordset, const Edit &edit)
{
    CSalaryRecord record(recordset);
    record.SetId(edit.id);
    // The order matters: what is set before MarkLoaded is the state Update compares with, what is
    // set after it is the change. Loaded 100, edited to 150 and meanwhile 200 on the server gives
    // ChangedElsewhere, and 200 stays.
    record.SetValue(QStringLiteral("value"), edit.loaded);
    record.MarkLoaded();
    record.SetAmount(edit.value);
    switch (record.Update()) {
    case CTableRecord::WriteResult::Done: return SaveResult::Saved;
    case CTableRecord::WriteResult::ChangedElsewhere: return SaveResult::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed: break;
    }
    return SaveResult::Failed;
}

SaveResult InsertEdit(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &month, Edit &edit)
{
    // A locking read: a payment of the month filing the cell meanwhile is
    // waited for, not missed.
    const int filed = Recordset::Query(recordset, QStringLiteral("SELECT id FROM salary WHERE worker=%1 AND date=%2 AND salary=%3 FOR UPDATE")
                                                      .arg(SqlQuote(edit.worker), SqlQuote(month), SqlQuote(edit.item)));
    // Zero rows means the cell is still free, a positive count that it was filled since the load,
    // a negative one that the query failed.
    if (filed != 0)
        return filed > 0 ? SaveResult::ChangedElsewhere : SaveResult::Failed;
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    CSalaryRecord record(recordset);
    record.SetId(id);
    record.SetWorker(edit.worker);
    record.SetSalary(edit.item);
    record.SetAmount(edit.value);
    record.SetDate(month);
    if (id.isEmpty() || !record.Insert())
        return SaveResult::Failed;
    // Set only after the insert. The edit is SaveEach's working copy, so after a rollback the
    // caller's edit still has an empty id and is inserted anew at the next try.
    edit.id = id;
    return SaveResult::Saved;
}

SaveResult SaveEdit(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &month, Edit &edit)
{
    const SaveResult result = edit.id.isEmpty() ? InsertEdit(busSend, recordset, month, edit) : UpdateEdit(recordset, edit);
    if (result != SaveResult::Saved)
        return result;
    // The next save of the cell compares what the server stored.
    if (Recordset::Query(recordset, QStringLiteral("SELECT value FROM salary WHERE id=%1").arg(SqlQuote(edit.id))) <= 0)
        return SaveResult::Failed;
    // The server's text may differ from the one typed, 1234.50 coming back as 1234.5, so it is
    // read back rather than formatted here.
    edit.loaded = Recordset::Field(recordset, "value");
    return SaveResult::Saved;
}

} // namespace

bool LoadMonth(PFN_BUS_SEND busSend, const QString &month, QList<Entry> &entries)
{
    return LoadEntries(busSend, QStringLiteral("SELECT id,worker,salary,value FROM salary WHERE date=%1").arg(SqlQuote(month)),
                       true, entries);
}

bool LoadRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, QList<Entry> &entries)
{
    // Months compare correctly as text because YYYYMM has a fixed width: 202212 sorts before
    // 202301. Both ends count.
    return LoadEntries(busSend, QStringLiteral("select worker,salary,sum(value) as value from salary  where date>=%1 "
                                               "and date<=%2 group by worker, salary")
                                    .arg(SqlQuote(from), SqlQuote(to)),
                       false, entries);
}

SaveResult Save(PFN_BUS_SEND busSend, const QString &month, QList<Edit> &edits)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveResult::Failed;
    // Declared after the lease and so destroyed before it, while the connection is still held.
    // SaveEach has ended its transaction by then, so the next desk to get the lock finds the new
    // rows committed.
    CSalaryCellLock lock(rs.Get());
    if (!lock.Acquire())
        return SaveResult::Failed;
    return SaveEach(rs.Get(), edits, [&](Edit &edit) { return SaveEdit(busSend, rs.Get(), month, edit); });
}

} // namespace SalarySheet
