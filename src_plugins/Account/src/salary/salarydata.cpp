/*
 * Reads and writes salary items, workers' standards and monthly amounts over a recordset leased
 * for each call. GetStandard and SaveStandards share the locking select built by StandardOf; a
 * save goes through SaveStandard for each entry, which writes with WriteStandard and then reads
 * the stored text back. The item functions work on CSalaryStanRecord objects that outlive the
 * lease, so the recordset pointer is lent for the statement and cleared afterwards.
 */
#include "salarydata.h"

#include "salaryinitrecord.h"
#include "salaryitems.h"
#include "salarystanrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <memory>

namespace SalaryData {

namespace {

QString NewRowId(PFN_BUS_SEND busSend)
{
    // Stays empty if the call supplies no id; InsertStandard and InsertItem check for that and
    // store nothing.
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

QString StandardOf(const QString &worker, const QString &item, const char *columns, bool lock)
{
    // All four values go into one arg call, so a %1 inside a worker or item id is not taken for a
    // placeholder. columns is put in unquoted and must come from code.
    return QStringLiteral("select %1 from salaryinit where worker=%2 and salary=%3%4")
        .arg(QLatin1String(columns), SqlQuote(worker), SqlQuote(item),
             lock ? QStringLiteral(" FOR UPDATE") : QString());
}

bool InsertStandard(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &worker, const QString &item,
                    double value)
{
    const QString id = NewRowId(busSend);
    CSalaryInitRecord record(recordset);
    record.SetId(id);
    record.SetWorker(worker);
    record.SetSalary(item);
    record.SetAmount(value);
    return !id.isEmpty() && record.Insert();
}

// The standard re-read under lock: its value must still be the one loaded;
// one never loaded is new and must still be missing.
SaveResult WriteStandard(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &worker, const Standard &standard)
{
    const int found = Recordset::Query(recordset, StandardOf(worker, standard.item, "id", true));
    if (found < 0)
        return SaveResult::Failed;
    // Row and loaded text must agree on whether the standard exists. Loaded 300 with no row, or
    // nothing loaded with a row found, means a change elsewhere; nothing loaded and no row goes on
    // to the insert.
    if ((found > 0) != !standard.loaded.isEmpty())
        return SaveResult::ChangedElsewhere;
    if (found == 0)
        return InsertStandard(busSend, recordset, worker, standard.item, standard.value) ? SaveResult::Saved : SaveResult::Failed;
    const QString id = Recordset::Field(recordset, "id");
    CSalaryInitRecord record(recordset);
    // The loaded value is set and marked before the new amount, so the record carries both: say
    // 300 as read and 350 to write. Marking after SetAmount would make 350 the loaded value.
    record.SetId(id);
    record.SetValue(QStringLiteral("value"), standard.loaded);
    record.MarkLoaded();
    record.SetAmount(standard.value);
    switch (record.Update()) {
    case CTableRecord::WriteResult::Done: return SaveResult::Saved;
    case CTableRecord::WriteResult::ChangedElsewhere: return SaveResult::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed: break;
    }
    return SaveResult::Failed;
}

SaveResult SaveStandard(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &worker, Standard &standard)
{
    const SaveResult written = WriteStandard(busSend, recordset, worker, standard);
    if (written != SaveResult::Saved)
        return written;
    // The next save of the standard compares what the server stored.
    if (Recordset::Query(recordset, StandardOf(worker, standard.item, "value", false)) <= 0)
        return SaveResult::Failed;
    standard.loaded = Recordset::Field(recordset, "value");
    return SaveResult::Saved;
}

} // namespace

bool MonthSalary(PFN_BUS_SEND busSend, const QString &worker, const QString &month, double *out)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int rows = rs.Query(QStringLiteral("SELECT salary, value FROM salary WHERE worker=%1 and date=%2")
                                  .arg(SqlQuote(worker), SqlQuote(month)));
    double sum = 0;
    // Find searches the cache without filling it, so the items are loaded first.
    GetSalaryItems(true);
    for (int i = 0; i < rows && !rs->IsEOF(); ++i, rs->MoveNext()) {
        CSalaryStanRecord *item = SalaryItems::Find(rs.Field("salary"));
        // Deductions and ids missing from the cache add nothing: an addition of 3000 and a
        // deduction of 200 give 3000.
        if (item && item->GetAddItem() != 0)
            sum += rs.Field("value").toDouble();
    }
    *out = sum;
    return true;
}

// The same locked read as a save, so two desks opening one worker at once
// store one standard of the item.
double GetStandard(PFN_BUS_SEND busSend, const QString &worker, const QString &item, QString *stored)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return 0;
    double value = 0;
    QString text;
    const bool committed = CTransactionGuard::Run(rs.Get(), [&] {
        const int found = rs.Query(StandardOf(worker, item, "value", true));
        if (found > 0) {
            text = rs.Field("value");
            value = text.toDouble();
            return true;
        }
        value = 0;
        // Not empty, so a later save takes the standard as present and looks for its row.
        text = QStringLiteral("0");
        return found == 0 && InsertStandard(busSend, rs.Get(), worker, item, 0);
    });
    // On failure the caller's text stays as it was; the returned 0 alone looks the same as a
    // standard of 0.
    if (committed && stored)
        *stored = text;
    return committed ? value : 0;
}

// Each standard is re-read under a lock, so a desk saving the same worker at
// once waits and then finds the value this one stored.
SaveResult SaveStandards(PFN_BUS_SEND busSend, const QString &worker, QList<Standard> &standards)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveResult::Failed;
    // Each entry's loaded text is changed in place, which is why the list is not const;
    // CWorkerSalary::accept takes the texts over only on Saved.
    return SalarySheet::SaveEach(rs.Get(), standards,
                                 [&](Standard &standard) { return SaveStandard(busSend, rs.Get(), worker, standard); });
}

CSalaryStanRecord *InsertItem(PFN_BUS_SEND busSend, const QString &name, bool addition)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return nullptr;
    const QString id = NewRowId(busSend);
    auto item = std::make_unique<CSalaryStanRecord>(rs.Get());
    item->SetId(id);
    item->SetName(name);
    item->SetAddItem(addition ? 1 : 0);
    if (id.isEmpty() || !item->Insert())
        return nullptr;
    // The lease ends with this function while the record lives on, so the pointer must not stay.
    item->m_pRecordset = nullptr;
    return item.release();
}

// The cached record keeps its old name unless the row took the new one.
CTableRecord::WriteResult RenameItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item, const QString &name)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    const QString old = item->GetName();
    item->m_pRecordset = rs.Get();
    item->SetName(name);
    const CTableRecord::WriteResult result = item->Update();
    item->m_pRecordset = nullptr;
    if (result != CTableRecord::WriteResult::Done)
        item->SetStoredValue(QStringLiteral("name"), old);
    return result;
}

CTableRecord::WriteResult DeleteItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    // The object itself stays allocated after its row is deleted; dropping it from the cache is
    // left to SalaryItems::Remove.
    item->m_pRecordset = rs.Get();
    const CTableRecord::WriteResult result = item->Delete();
    item->m_pRecordset = nullptr;
    return result;
}

} // namespace SalaryData
