// See cataloguestore.h.
#include "cataloguestore.h"

#include "labamounts.h"
#include "labcatalogue.h"
#include "ordernotice.h"
#include "tasktermrecord.h"

#include "formatamount.h"
#include "recordsetlease.h"
#include "savewait.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace CatalogueStore {

namespace {

// Asks the bus for the id before the row is written, so copies can refer to each other's ids ahead
// of the insert.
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
    auto copy = std::make_unique<CTaskTermRecord>();
    copy->SetId(NewTermId(busSend));
    copy->SetName(source->GetName());
    copy->SetClass(source->GetClass());
    copy->SetShow(source->GetShow());
    copy->SetDomain(domain);
    // Parent, period and prices are copied for products alone; an order type's copy keeps the
    // record's initial values there.
    if (source->GetClass() == CTaskTermRecord::kProduct) {
        copy->SetParent(parent);
        copy->SetPeriod(source->GetPeriod());
        copy->SetPrice(source->GetPrice());
        copy->SetPricePiece(source->GetPricePiece());
    }
    return copy;
}

// For an order type the products go first, found by parent, then the type itself; for a product
// the list holds the one delete by id. The statements belong in one transaction, or a failure
// between them would leave a type without its products.
QStringList RemoveStatements(CTaskTermRecord *record)
{
    QStringList statements;
    if (record->GetClass() == CTaskTermRecord::kOrderType)
        statements << QStringLiteral("delete from task_term where class=1 and parent=%1").arg(SqlQuote(record->GetId()));
    statements << QStringLiteral("delete from task_term where id=%1").arg(SqlQuote(record->GetId()));
    return statements;
}

void ForgetRemoved(CTaskTermRecord *record)
{
    if (record->GetClass() == CTaskTermRecord::kOrderType) {
        // ProductsOf returns a vector of its own, so taking entries out of the catalogue does not
        // disturb this loop. The type goes last because its id is what finds the products.
        for (CTaskTermRecord *product : ProductsOf(record->GetId()))
            LabCatalogue::Remove(product);
    }
    LabCatalogue::Remove(record);
}

bool InsertOn(IDbRecordset *rs, CTaskTermRecord *record)
{
    record->m_pRecordset = rs;
    const bool inserted = record->Insert();
    // The recordset is merely borrowed from a lease; a pointer left here would dangle in a record
    // that lives on in the catalogue.
    record->m_pRecordset = nullptr;
    return inserted;
}

// The cached entry takes the row as the server holds it now, in the server's
// spelling ("300.00"), so the next cell edit's condition compares alike. A
// row gone meanwhile leaves the entry as it was.
void Refresh(IDbRecordset *rs, CTaskTermRecord *record)
{
    const QString sql = QStringLiteral("select * from task_term where id=%1").arg(SqlQuote(record->GetId()));
    if (rs->Query(sql.toUtf8().constData()) > 0) {
        record->m_pRecordset = rs;
        record->CopyRow();
    }
    record->m_pRecordset = nullptr;
}

// The other desks read their catalogue again.
void Announce(PFN_BUS_SEND busSend, CTaskTermRecord *entry)
{
    OrderNotice::Announce(busSend, NET_LABCATALOGUE_CHANGED, entry->GetId().toUtf8());
}

// One column of a cached entry, written only while it still holds what the
// entry was loaded with; a change made at another desk is kept and read in.
CTableRecord::WriteResult WriteColumn(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record,
                                      const QString &column, const QString &value)
{
    // Kept for a failed write, so the cache does not go on showing a value the server never took.
    const QString before = record->GetValue(column);
    record->SetValue(column, value);
    const CTableRecord::WriteResult result = wait.RunWrite([busSend, record] {
        CRecordsetLease rs(busSend);
        if (!rs)
            return CTableRecord::WriteResult::Failed;
        record->m_pRecordset = rs.Get();
        const CTableRecord::WriteResult written = record->Update();
        record->m_pRecordset = nullptr;
        // Read back after a refused write too: that is how another desk's value replaces the one
        // set above.
        if (written != CTableRecord::WriteResult::Failed)
            Refresh(rs.Get(), record);
        return written;
    });
    if (result == CTableRecord::WriteResult::Failed)
        record->SetValue(column, before);
    // A write that gave way to another desk's change altered nothing on the server, so there is
    // nothing to announce.
    if (result == CTableRecord::WriteResult::Done)
        Announce(busSend, record);
    return result;
}

} // namespace

// Scans the whole cached list. The pointers still belong to the catalogue and are valid as long as
// their entries stay in it; an id without products gives an empty vector.
std::vector<CTaskTermRecord *> ProductsOf(const QString &orderTypeId)
{
    std::vector<CTaskTermRecord *> products;
    for (CTaskTermRecord *record : LabCatalogue::GetTaskTermList())
        if (record->GetClass() == CTaskTermRecord::kProduct && record->GetParent() == orderTypeId)
            products.push_back(record);
    return products;
}

CTaskTermRecord *AddEntry(CSaveWait &wait, PFN_BUS_SEND busSend, int termClass, const QString &name, const QString &domain,
                          const QString &parent)
{
    // Owned here until the insert has succeeded. On failure the record is freed, the catalogue
    // stays untouched and the caller gets nullptr.
    auto record = std::make_unique<CTaskTermRecord>();
    record->SetId(NewTermId(busSend));
    record->SetShow(1);
    record->SetDomain(domain);
    record->SetName(name);
    record->SetClass(termClass);
    if (termClass == CTaskTermRecord::kProduct)
        record->SetParent(parent);
    if (!wait.Run([busSend, &record] {
            CRecordsetLease rs(busSend);
            if (!rs || !InsertOn(rs.Get(), record.get()))
                return false;
            Refresh(rs.Get(), record.get());
            return true;
        }))
        return nullptr;
    CTaskTermRecord *stored = record.release();
    LabCatalogue::Append(stored);
    Announce(busSend, stored);
    return stored;
}

CTableRecord::WriteResult Rename(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record, const QString &name)
{
    return WriteColumn(wait, busSend, record, QStringLiteral("name"), name);
}

CTableRecord::WriteResult SetGridValue(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record, int column,
                                       const QString &text)
{
    // A price is read by the shared parser: "50元" or "abc" is refused, never stored as 0.
    const std::optional<double> price = ParseAmount(text.trimmed(), kLabMoneyRule);
    // Column 1, the period, is free text and passes even when it does not parse as an amount; its
    // amount below is then an unused "0.00".
    if (column != 1 && !price)
        return CTableRecord::WriteResult::Failed;
    // Two decimals match the server's spelling: 300 is written as "300.00".
    const QString amount = QString::number(price.value_or(0), 'f', 2);
    switch (column) {
    case 1:
        return WriteColumn(wait, busSend, record, QStringLiteral("period"), text);
    case 2:
        return WriteColumn(wait, busSend, record, QStringLiteral("price"), amount);
    case 3:
        return WriteColumn(wait, busSend, record, QStringLiteral("price_piece"), amount);
    default:
        return CTableRecord::WriteResult::Failed;
    }
}

bool Remove(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *record)
{
    // Built before the write starts, so the task works on finished text and does not touch the
    // cached record.
    const QStringList statements = RemoveStatements(record);
    if (!wait.Run([busSend, &statements] {
            CRecordsetLease rs(busSend);
            return rs && CTransactionGuard::RunAll(rs.Get(), statements);
        }))
        return false;
    // Reads the entry's id, so it has to come before the entry leaves the catalogue.
    Announce(busSend, record);
    ForgetRemoved(record);
    return true;
}

namespace {

// The copies inserted and, for a cut, the source removed: all or none.
bool WritePaste(PFN_BUS_SEND busSend, const std::vector<std::unique_ptr<CTaskTermRecord>> &copies,
                const QStringList &removals)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // An insert writes every column, so a second run after a deadlock inserts the copies as made.
    if (!CTransactionGuard::Run(rs.Get(), [&] {
            for (const auto &copy : copies) {
                if (!InsertOn(rs.Get(), copy.get()))
                    return false;
            }
            // Runs in the same transaction as the inserts, so a failed delete also takes back the
            // copies and the source survives. The list is empty for a plain copy.
            for (const QString &statement : removals) {
                if (!rs.Execute(statement))
                    return false;
            }
            return true;
        }))
        return false;
    // Reached after the transaction has succeeded. A row not found here leaves its copy as built
    // and does not turn the paste into a failure.
    for (const auto &copy : copies)
        Refresh(rs.Get(), copy.get());
    return true;
}

} // namespace

PasteResult Paste(CSaveWait &wait, PFN_BUS_SEND busSend, CTaskTermRecord *source, const QString &domain,
                  const QString &parent, bool cut)
{
    PasteResult result;
    std::vector<std::unique_ptr<CTaskTermRecord>> copies;
    // The pasted entry itself is first in the list; the code below relies on that for the new
    // type's id and for the announcement.
    copies.push_back(CopyOf(busSend, source, domain, parent));
    if (source->GetClass() == CTaskTermRecord::kOrderType) {
        // Products must hang under the new type, not the source. Type A with products B and C
        // gives three copies, the last two with the first one's id as parent. A cut's delete by
        // the old parent id therefore misses them.
        const QString newTypeId = copies.front()->GetId();
        for (CTaskTermRecord *product : ProductsOf(source->GetId()))
            copies.push_back(CopyOf(busSend, product, domain, newTypeId));
    }
    const QStringList removals = cut ? RemoveStatements(source) : QStringList();
    if (!wait.Run([busSend, &copies, &removals] { return WritePaste(busSend, copies, removals); }))
        return result;
    // The cache follows once the database has changed; a failed write returns above with source
    // and catalogue as they were.
    if (cut)
        ForgetRemoved(source);
    for (auto &copy : copies) {
        // The raw pointer is noted before release() passes the copy to the catalogue, so the
        // caller receives entries it does not own.
        result.created.push_back(copy.get());
        LabCatalogue::Append(copy.release());
    }
    // One notice is enough for a type with its products, since the other desks read the catalogue
    // again.
    Announce(busSend, result.created.front());
    result.done = true;
    return result;
}

} // namespace CatalogueStore
