/*
 * Reads and writes the table account_cash for the journal. Two queries give the sums before a date
 * and the entries of a range. Save runs its changes inside one transaction: each goes through a
 * record, and a row that was inserted or updated is then read back. The first change that does not
 * succeed ends the run, and the caller's list then stays as it was given.
 */
#include "cashjournal.h"

#include "accountcashrecord.h"

#include "formatamount.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace CashJournal {

namespace {

// The record holding the row as read, so an update writes only what changed
// and only while the row still holds what was read.
void LoadInto(CAccountCashRecord &record, const Entry &loaded)
{
    record.SetStoredValue(QStringLiteral("id"), loaded.id);
    record.SetStoredValue(QStringLiteral("Date"), loaded.date);
    record.SetStoredValue(QStringLiteral("Remark"), loaded.remark);
    record.SetStoredValue(QStringLiteral("Input"), loaded.input);
    record.SetStoredValue(QStringLiteral("Output"), loaded.output);
}

CTableRecord::WriteResult Write(PFN_BUS_SEND busSend, IDbRecordset *recordset, Change &change)
{
    CAccountCashRecord record(recordset);
    if (change.kind == Change::Insert) {
        QString id;
        ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        if (id.isEmpty())
            return CTableRecord::WriteResult::Failed;
        // The new id also goes into the wanted entry, because ReadBack finds the row by it.
        change.wanted.id = id;
        record.SetId(id);
    } else {
        LoadInto(record, change.loaded);
    }
    // A deleted row's wanted values are blank, so it has to leave before the setters below.
    if (change.kind == Change::Delete)
        return record.DeleteUnchanged();
    record.SetDate(change.wanted.date);
    record.SetRemark(change.wanted.remark);
    // A text that is no amount would become 0 here; the form refuses such texts before it calls
    // Save.
    record.SetInput(ParseAmount(change.wanted.input).value_or(0));
    record.SetOutput(ParseAmount(change.wanted.output).value_or(0));
    if (change.kind == Change::Insert)
        return record.Insert() ? CTableRecord::WriteResult::Done : CTableRecord::WriteResult::Failed;
    return record.Update();
}

// The row as the server stored it ("500.00" for "500"), so that the next
// save of it compares what the table holds.
bool ReadBack(IDbRecordset *recordset, Entry &entry)
{
    if (Recordset::Query(recordset, QStringLiteral("SELECT Date, Input, Output, Remark FROM account_cash WHERE id=%1")
                                        .arg(SqlQuote(entry.id)))
        <= 0)
        return false;
    entry.date = Recordset::Field(recordset, "Date");
    entry.remark = Recordset::Field(recordset, "Remark");
    entry.input = Recordset::Field(recordset, "Input");
    entry.output = Recordset::Field(recordset, "Output");
    return true;
}

} // namespace

// The comparison is strict because the range itself includes its first day: a start of 20240301
// sums up to 20240229, and no entry counts twice. On false both sums are left untouched, so the
// caller has to set them beforehand.
bool BroughtForward(IDbRecordset *recordset, const QString &start, double &input, double &output)
{
    if (Recordset::Query(recordset, QStringLiteral("SELECT SUM(Input) AS Input, SUM(Output) AS Output FROM "
                                                   "account_cash WHERE Date<%1")
                                        .arg(SqlQuote(start)))
        <= 0)
        return false;
    input = Recordset::Field(recordset, "Input").toDouble();
    output = Recordset::Field(recordset, "Output").toDouble();
    return true;
}

QList<Entry> Entries(IDbRecordset *recordset, const QString &start, const QString &end)
{
    QList<Entry> entries;
    const int rows = Recordset::Query(recordset, QStringLiteral("SELECT id, Date, Input, Output, Remark FROM "
                                                                "account_cash WHERE Date>=%1  AND Date<=%2 ORDER BY Date")
                                                     .arg(SqlQuote(start), SqlQuote(end)));
    CAccountCashRecord record(recordset);
    // A row count of 0 or below skips the loop, and the list comes back empty.
    for (int i = 0; i < rows && !recordset->IsEOF(); ++i, recordset->MoveNext()) {
        // The amounts are taken as text, not through the record's doubles, so a later save
        // compares "500.00" as it was read.
        entries.append({record.GetId(), record.GetDate(), record.GetRemark(), Recordset::Field(recordset, "Input"),
                        Recordset::Field(recordset, "Output")});
    }
    return entries;
}

SaveResult Save(PFN_BUS_SEND busSend, QList<Change> &changes)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveResult::Failed;
    // Written to a copy: a second run after a deadlock, or a retry after a
    // failure, starts from the changes as given.
    QList<Change> written;
    const SaveResult result = CTransactionGuard::RunFor<SaveResult>(rs.Get(), SaveResult::Done, SaveResult::Failed, [&] {
        written = changes;
        for (Change &change : written) {
            switch (Write(busSend, rs.Get(), change)) {
            case CTableRecord::WriteResult::Done:
                // The form fills in the wanted entry without an id. ReadBack needs it, and so does
                // the tag made from this entry for the next save.
                if (change.kind == Change::Update)
                    change.wanted.id = change.loaded.id;
                if (change.kind != Change::Delete && !ReadBack(rs.Get(), change.wanted))
                    return SaveResult::Failed;
                break;
            case CTableRecord::WriteResult::ChangedElsewhere:
                return SaveResult::ChangedElsewhere;
            case CTableRecord::WriteResult::Failed:
                return SaveResult::Failed;
            }
        }
        return SaveResult::Done;
    });
    // Before this point the caller's inserts carry no id, so a retry asks for new ones.
    if (result == SaveResult::Done)
        changes = written;
    return result;
}

} // namespace CashJournal
