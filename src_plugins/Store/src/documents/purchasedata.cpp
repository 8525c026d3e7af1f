// SQL of the purchase orders.
#include "purchasedata.h"

#include "purchasedetailrecord.h"
#include "recordsetlease.h"
#include "storesavelock.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <cmath>
#include <optional>

namespace PurchaseData {

namespace {

// Passed to the shared StoreDocument functions, which work on the table they are told.
constexpr char kTable[] = "purchase";

Purchase ReadRow(IDbRecordset *recordset)
{
    CPurchaseRecord row(recordset);
    return FromRecord(row);
}

// False when a write failed.
bool WriteLines(CRecordsetLease &rs, PFN_BUS_SEND busSend, const QString &purchaseId, QList<Line> &lines)
{
    // Brings the stored lines in step with the form's. The caller runs this inside a transaction,
    // so a false return after some lines were written leaves nothing half done.
    for (Line &line : lines) {
        // Quantity 0 means the line is removed: a stored one is deleted, one without an id was
        // never stored. Clearing the id makes a later save insert the line anew if it gets a
        // quantity again.
        if (line.quantity == 0) {
            if (!line.id.isEmpty() && !rs.Execute(QStringLiteral("delete from purchase_detail where id=%1").arg(SqlQuote(line.id))))
                return false;
            line.id.clear();
            continue;
        }
        // A line without an item is an empty row of the form and is not written.
        if (line.itemId.isEmpty())
            continue;
        const bool isNew = line.id.isEmpty();
        CPurchaseDetailRecord detail(rs.Get());
        detail.SetId(isNew ? StoreDocument::NewId(busSend) : line.id);
        // No new id could be had, so the line has no key to be written under.
        if (detail.GetValue(QStringLiteral("id")).isEmpty())
            return false;
        detail.SetPurchase(purchaseId);
        detail.SetCodeid(line.itemId);
        detail.SetName(line.name);
        detail.SetSize(line.size);
        detail.SetUnit(line.unit);
        detail.SetPrice(line.price);
        detail.SetQuantity(line.quantity);
        detail.SetNote(line.note);
        if (detail.Write(isNew) != CTableRecord::WriteResult::Done)
            return false;
        // Hands the new id back, so the next save updates this line instead of inserting it twice.
        line.id = detail.GetValue(QStringLiteral("id"));
    }
    return true;
}

// The amount of the stored lines, to the cent; -1 on failure.
double StoredSum(CRecordsetLease &rs, const QString &purchaseId)
{
    const int rows = rs.Query(QStringLiteral("select sum(price*quantity) as sum from purchase_detail where purchase=%1").arg(SqlQuote(purchaseId)));
    if (rows < 0)
        return -1;
    // Rounds to the cent: 12.3456 becomes 1234.56, then 1235, then 12.35.
    return rows == 0 ? 0 : std::round(rs.Field("sum").toDouble() * 100) / 100;
}

} // namespace

Purchase FromRecord(CPurchaseRecord &r)
{
    // Filled by position, so the order has to follow the fields of Purchase.
    return {r.GetId(), r.GetNumber(), r.GetClaimant(), r.GetChecker(), r.GetChecktime(), r.GetDate(),
            r.GetLastdate(), r.GetNote(), r.GetSection(), r.GetState(), r.GetSum()};
}

// Reads the header first and the lines only when it was found. Lines are appended, so the caller
// passes an empty list.
Read Load(PFN_BUS_SEND busSend, const QString &id, CPurchaseRecord &record, QList<Line> *lines)
{
    CRecordsetLease rs(busSend);
    const Read read = StoreDocument::LoadRecord(rs, kTable, id, record);
    if (read != Read::Found)
        return read;
    const int rows = rs.Query(QStringLiteral("select * from purchase_detail where purchase=%1").arg(SqlQuote(id)));
    for (int i = 0; i < rows; ++i, rs->MoveNext()) {
        CPurchaseDetailRecord d(rs.Get());
        lines->append({d.GetId(), d.GetCodeid(), d.GetName(), d.GetSize(), d.GetUnit(), d.GetNote(), d.GetPrice(), d.GetQuantity()});
    }
    return Read::Found;
}

Read Find(PFN_BUS_SEND busSend, const QString &id, Purchase *purchase)
{
    CPurchaseRecord record;
    CRecordsetLease rs(busSend);
    const Read read = StoreDocument::LoadRecord(rs, kTable, id, record);
    // The caller's purchase stays untouched unless the order was found.
    if (read == Read::Found)
        *purchase = FromRecord(record);
    return read;
}

bool List(PFN_BUS_SEND busSend, const QString &from, const QString &to, int state, const QString &scope,
          QList<Purchase> *purchases)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int rows = rs.Query(StoreDocument::ListStatement(kTable, from, to, state, scope));
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        purchases->append(ReadRow(rs.Get()));
    return true;
}

// Writes header, lines and sum in one transaction. The caller's record and lines take the new id,
// number and sum only after it succeeded, so a failed save leaves the form's data as it was and
// can be tried again.
Saved Save(PFN_BUS_SEND busSend, CPurchaseRecord &record, QList<Line> &lines)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::NoConnection;
    const bool isNew = record.GetId().isEmpty();
    // A new one is numbered under the stock module's named lock, taken
    // before any row: two desks never read the same largest number.
    std::optional<CStoreSaveLock> numbering;
    // Changing a stored order needs no number and takes no lock. For a new one the lock is held
    // until this function returns, past the end of the transaction, so the next desk already sees
    // the number used here.
    if (isNew && !numbering.emplace(rs.Get()).IsHeld())
        return Saved::Failed;
    QString id;
    QString number;
    double sum = 0;
    QList<Line> written;
    // A second run after a deadlock starts again from the form's lines.
    const Saved saved = CTransactionGuard::RunFor<Saved>(rs.Get(), Saved::Saved, Saved::Failed, [&] {
        // Set again on every run, because a repeated run must not keep the id made by the one
        // before.
        id = record.GetId();
        CPurchaseRecord header(rs.Get());
        if (isNew) {
            id = StoreDocument::NewId(busSend);
            if (id.isEmpty())
                return Saved::Failed;
            // Number, claimant and date are set only for a new order; a change leaves the stored
            // ones alone.
            header.SetNumber(StoreDocument::NextNumber(rs.Get(), kTable));
            header.SetClaimant(record.GetClaimant());
            // Saved means here that the order is still new and may be changed. Any other answer
            // ends the transaction and goes to the caller unchanged.
            header.SetDate(record.GetDate());
        } else if (const Saved stored = StoreDocument::LockedNewState(rs, kTable, id); stored != Saved::Saved) {
            return stored;
        }
        header.SetId(id);
        header.SetLastdate(record.GetLastdate());
        header.SetNote(record.GetNote());
        // The new header goes in before its lines; a stored one is first written with the totals
        // below.
        if (isNew && !header.Insert())
            return Saved::Failed;
        number = header.GetValue(QStringLiteral("number"));
        // WriteLines alters ids, so it works on a copy.
        written = lines;
        if (!WriteLines(rs, busSend, id, written))
            return Saved::Failed;
        // Summed from the database after the lines were written, so it covers what is really
        // stored.
        sum = StoredSum(rs, id);
        if (sum < 0)
            return Saved::Failed;
        // A stored order keeps the state, checker and times the database holds.
        CPurchaseRecord totals(rs.Get());
        totals.SetId(id);
        totals.SetSum(sum);
        totals.SetLastdate(record.GetLastdate());
        totals.SetNote(record.GetNote());
        return totals.Update() == CTableRecord::WriteResult::Done ? Saved::Saved : Saved::Failed;
    });
    if (saved != Saved::Saved)
        return saved;
    lines = written;
    record.SetId(id);
    if (isNew)
        record.SetNumber(number);
    record.SetSum(sum);
    return Saved::Saved;
}

Saved Decide(PFN_BUS_SEND busSend, const QString &id, const QList<int> &from, int to, const QString &checker,
             const QString &time, bool stampCheckTime)
{
    // The checker and the last date change with every decision, the check time only when asked
    // for.
    QString sets = QStringLiteral("checker=%1, lastdate=%2").arg(SqlQuote(checker), SqlQuote(time));
    if (stampCheckTime)
        sets += QStringLiteral(", checktime=%1").arg(SqlQuote(time));
    // The state moves to the new one only from one of the states in the list.
    return StoreDocument::ChangeState(busSend, kTable, id, from, to, sets);
}

Deleted Delete(PFN_BUS_SEND busSend, const QString &id)
{
    // Names the detail table and its column that points to the order, so the lines can go with it.
    return StoreDocument::Delete(busSend, kTable, "purchase_detail", "purchase", id);
}

QString RefreshStatement(const QString &id)
{
    return QStringLiteral("select * from purchase where id=%1").arg(SqlQuote(id));
}

bool ItemTotals(PFN_BUS_SEND busSend, const QStringList &ids, QMap<QString, double> *totals)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // An empty "in ()" is not valid SQL, so no orders simply means no totals.
    if (ids.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &id : ids)
        quoted << SqlQuote(id);
    const int rows = rs.Query(QStringLiteral("select codeid, quantity from purchase_detail where purchase in (%1)").arg(quoted.join(QLatin1Char(','))));
    // Adds to what the map already holds, an unknown item starting at 0: two orders with 3 and 5
    // of one item give 8.
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        (*totals)[rs.Field("codeid")] += rs.Field("quantity").toDouble();
    return true;
}

} // namespace PurchaseData
