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
    QString id;
    ::BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

QString StandardOf(const QString &worker, const QString &item, const char *columns, bool lock)
{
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

bool SaveStandard(PFN_BUS_SEND busSend, IDbRecordset *recordset, const QString &worker, const Standard &standard)
{
    // A failed read (a deadlock ends the transaction) is not a missing standard.
    const int found = Recordset::Query(recordset, StandardOf(worker, standard.item, "id", true));
    if (found < 0)
        return false;
    if (found == 0)
        return InsertStandard(busSend, recordset, worker, standard.item, standard.value);
    const QString id = Recordset::Field(recordset, "id");
    return Recordset::Execute(recordset, QStringLiteral("update salaryinit set value=%1 where id=%2")
                                             .arg(QString::number(standard.value, 'f', 2), SqlQuote(id)));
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
    GetSalaryItems(true);
    for (int i = 0; i < rows && !rs->IsEOF(); ++i, rs->MoveNext()) {
        CSalaryStanRecord *item = SalaryItems::Find(rs.Field("salary"));
        if (item && item->GetAddItem() != 0)
            sum += rs.Field("value").toDouble();
    }
    *out = sum;
    return true;
}

// The same locked read as a save, so two desks opening one worker at once
// store one standard of the item.
double GetStandard(PFN_BUS_SEND busSend, const QString &worker, const QString &item)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return 0;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return 0;
    const int found = rs.Query(StandardOf(worker, item, "value", true));
    if (found > 0)
        return rs.Field("value").toDouble();
    if (found == 0 && InsertStandard(busSend, rs.Get(), worker, item, 0))
        transaction.Commit();
    return 0;
}

// Each standard is re-read under a lock, so a desk saving the same worker at
// once waits and then updates the row this one inserted.
bool SaveStandards(PFN_BUS_SEND busSend, const QString &worker, const QList<Standard> &standards)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return false;
    for (const Standard &standard : standards) {
        if (!SaveStandard(busSend, rs.Get(), worker, standard))
            return false;
    }
    return transaction.Commit();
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
    item->m_pRecordset = nullptr;
    return item.release();
}

// The cached record keeps its old name unless the row took the new one.
bool RenameItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item, const QString &name)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const QString old = item->GetName();
    item->m_pRecordset = rs.Get();
    item->SetName(name);
    const bool done = item->Update() == CTableRecord::WriteResult::Done;
    item->m_pRecordset = nullptr;
    if (!done)
        item->SetStoredValue(QStringLiteral("name"), old);
    return done;
}

bool DeleteItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    item->m_pRecordset = rs.Get();
    const bool done = item->Delete() == CTableRecord::WriteResult::Done;
    item->m_pRecordset = nullptr;
    return done;
}

} // namespace SalaryData
