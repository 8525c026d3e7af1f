// See cataloguestore.h.
#include "cataloguestore.h"

#include "labcatalogue.h"
#include "tasktermrecord.h"

#include "gridcellname.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace CatalogueStore {

namespace {

QString NewTermId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// Detached: a bound record would read its getters from the recordset's row.
std::unique_ptr<CTaskTermRecord> CopyOf(PFN_BUS_SEND busSend, CTaskTermRecord *source, const QString &domain,
                                        const QString &parent)
{
    // The copy gets an id of its own, so during a cut the source row and its copy can both be in
    // the table until the source is deleted.
    auto copy = std::make_unique<CTaskTermRecord>();
    copy->SetId(NewTermId(busSend));
    copy->SetName(source->GetName());
    copy->SetClass(source->GetClass());
    copy->SetShow(source->GetShow());
    copy->SetDomain(domain);
    // The parent argument, the period and both prices are taken over for a product only; for any
    // other class they stay as a new record has them.
    if (source->GetClass() == CTaskTermRecord::kProduct) {
        copy->SetParent(parent);
        copy->SetPeriod(source->GetPeriod());
        copy->SetPrice(source->GetPrice());
        copy->SetPricePiece(source->GetPricePiece());
    }
    return copy;
}

// Shared by Remove and by a cut in Paste, which run the list inside one transaction. An order type
// takes its products with it, so no product row is left pointing at a deleted parent.
QStringList RemoveStatements(CTaskTermRecord *record)
{
    QStringList statements;
    if (record->GetClass() == CTaskTermRecord::kOrderType)
        statements << QStringLiteral("delete from task_term where class=1 and parent=%1").arg(SqlQuote(record->GetId()));
    statements << QStringLiteral("delete from task_term where id=%1").arg(SqlQuote(record->GetId()));
    return statements;
}

// The in-memory counterpart of RemoveStatements, called only once the deletion is committed.
// ProductsOf hands back a separate vector, so taking products out of the catalogue does not
// disturb the loop.
void ForgetRemoved(CTaskTermRecord *record)
{
    if (record->GetClass() == CTaskTermRecord::kOrderType) {
        for (CTaskTermRecord *product : ProductsOf(record->GetId()))
            LabCatalogue::Remove(product);
    }
    LabCatalogue::Remove(record);
}

// The record borrows the recordset for the insert alone. The pointer is cleared on failure too,
// because the caller's lease ends before a stored record does.
bool InsertOn(IDbRecordset *rs, CTaskTermRecord *record)
{
    record->m_pRecordset = rs;
    const bool inserted = record->Insert();
    record->m_pRecordset = nullptr;
    return inserted;
}

void Detach(CTaskTermRecord *record)
{
    record->MarkLoaded();
}

} // namespace

// Scans the catalogue in memory, without a query. The pointers are the catalogue's own records,
// not copies.
std::vector<CTaskTermRecord *> ProductsOf(const QString &orderTypeId)
{
    std::vector<CTaskTermRecord *> products;
    for (CTaskTermRecord *record : LabCatalogue::GetTaskTermList())
        if (record->GetClass() == CTaskTermRecord::kProduct && record->GetParent() == orderTypeId)
            products.push_back(record);
    return products;
}

CTaskTermRecord *AddEntry(PFN_BUS_SEND busSend, int termClass, const QString &name, const QString &domain,
                          const QString &parent)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return nullptr;
    auto record = std::make_unique<CTaskTermRecord>();
    record->SetId(NewTermId(busSend));
    record->SetShow(1);
    record->SetDomain(domain);
    record->SetName(name);
    record->SetClass(termClass);
    if (termClass == CTaskTermRecord::kProduct)
        record->SetParent(parent);
    // The row is stored before the catalogue hears of it; on failure the unique_ptr frees the
    // record and the catalogue stays as it was.
    if (!InsertOn(rs.Get(), record.get()))
        return nullptr;
    Detach(record.get());
    // Ownership ends here: the catalogue takes the record, and the caller gets a pointer it must
    // not delete.
    CTaskTermRecord *stored = record.release();
    LabCatalogue::Append(stored);
    return stored;
}

bool Rename(PFN_BUS_SEND busSend, CTaskTermRecord *record, const QString &name)
{
    // The two-argument arg fills both places in one pass, so a name that itself contains "%2" is
    // stored as typed.
    if (!CRecordsetLease::ExecuteOne(busSend, QStringLiteral("update task_term set name = %1 where id=%2")
                                                  .arg(SqlQuote(name), SqlQuote(record->GetId()))))
        return false;
    record->SetStoredValue(QStringLiteral("name"), name);
    return true;
}

bool SetGridValue(PFN_BUS_SEND busSend, CTaskTermRecord *record, int column, const QString &text)
{
    const QString id = SqlQuote(record->GetId());
    const double number = GridCellName::LeadingNumber(text);
    // Always two decimals with a point, whatever the locale: 12.5 becomes "12.50". That lets the
    // price statement take it unquoted and keeps the record's value equal to the text sent.
    const QString amount = QString::number(number, 'f', 2);
    switch (column) {
    case 1:
        if (!CRecordsetLease::ExecuteOne(busSend, QStringLiteral("update task_term set `period`=%1 where id=%2").arg(SqlQuote(text), id)))
            return false;
        record->SetStoredValue(QStringLiteral("period"), text);
        return true;
    case 2:
    case 3: {
        const QString priceColumn = column == 2 ? QStringLiteral("price") : QStringLiteral("price_piece");
        if (!CRecordsetLease::ExecuteOne(busSend, QStringLiteral("update task_term set %1=%2 where id=%3").arg(priceColumn, amount, id)))
            return false;
        record->SetStoredValue(priceColumn, amount);
        return true;
    }
    default:
        return false;
    }
}

bool Remove(PFN_BUS_SEND busSend, CTaskTermRecord *record)
{
    CRecordsetLease rs(busSend);
    if (!rs || !CTransactionGuard::RunAll(rs.Get(), RemoveStatements(record)))
        return false;
    ForgetRemoved(record);
    return true;
}

PasteResult Paste(PFN_BUS_SEND busSend, CTaskTermRecord *source, const QString &domain, const QString &parent, bool cut)
{
    PasteResult result;
    CRecordsetLease rs(busSend);
    if (!rs)
        return result;
    // Until the commit the copies belong to this vector, so each early return frees them and
    // leaves the catalogue untouched, with done still false.
    std::vector<std::unique_ptr<CTaskTermRecord>> copies;
    copies.push_back(CopyOf(busSend, source, domain, parent));
    if (source->GetClass() == CTaskTermRecord::kOrderType) {
        // Products hang on the new type's id, not the source's: a type with three products gives
        // four copies, the type first.
        const QString newTypeId = copies.front()->GetId();
        for (CTaskTermRecord *product : ProductsOf(source->GetId()))
            copies.push_back(CopyOf(busSend, product, domain, newTypeId));
    }
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return result;
    for (auto &copy : copies) {
        if (!InsertOn(rs.Get(), copy.get()))
            return result;
    }
    // Deleting the source in the same transaction as the inserts makes a cut move everything or
    // nothing.
    if (cut) {
        for (const QString &statement : RemoveStatements(source)) {
            if (!rs.Execute(statement))
                return result;
        }
    }
    if (!transaction.Commit())
        return result;
    if (cut)
        ForgetRemoved(source);
    for (auto &copy : copies) {
        Detach(copy.get());
        result.created.push_back(copy.get());
        // release empties the unique_ptr, so the pointer for created has to be taken before this.
        LabCatalogue::Append(copy.release());
    }
    result.done = true;
    return result;
}

} // namespace CatalogueStore
