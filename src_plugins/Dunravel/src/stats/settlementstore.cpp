// See settlementstore.h.
#include "settlementstore.h"

#include "orderfee.h"
#include "otheritem.h"
#include "taskrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace {

// Reads orders from the task table for the settlement list, works out their amounts and writes
// settlements, fees and notes back. Query gives each order a basis, the stored values its amount
// and state rest on. Each write locks the order's row in a transaction and compares what is stored
// with what was listed, so a change made elsewhere is reported and not overwritten. Callers must
// therefore hand back the basis or note as listed; after a successful WriteFee or WriteNote that
// argument holds the newly stored value for the next write.
constexpr int kSettledState = 2;

// No choice gives a term true for every row, so Condition can join its terms with "and" without
// leaving any out.
QString SettlementEquals(const char *column, const QString &id)
{
    return id.isEmpty() ? QStringLiteral("1=1") : QStringLiteral("%1=%2").arg(QLatin1String(column), SqlQuote(id));
}

QString SettlementDay(const QDate &day)
{
    return SqlQuote(day.toString(QStringLiteral("yyyyMMdd")));
}

// The columns the listed amount and state rest on, as the server sends them.
QString SettlementBasis(CTaskRecord &row)
{
    QStringList parts;
    // The raw texts are compared, not parsed numbers, so listing and locking must both build the
    // basis here. The separator keeps "1","23" apart from "12","3". clearNote is not part of it,
    // so a changed note does not stop a fee or a settlement.
    for (const char *column : {"clearState", "cost", "type", "quantity", "otherItems"})
        parts << row.GetValue(QString::fromLatin1(column));
    return parts.join(QLatin1Char('\x1f'));
}

SettlementOrder SettlementOrderOf(CTaskRecord &row)
{
    row.CopyRow();
    row.m_pRecordset = nullptr;
    SettlementOrder order;
    order.id = row.GetId();
    order.jgsid = CTaskRecord::ShownNumber(row.GetValue(QStringLiteral("jgsid")), row.GetValue(QStringLiteral("number")));
    order.hospital = row.GetValue(QStringLiteral("hospital"));
    order.doctor = row.GetDoctor();
    order.patient = row.GetPatient();
    order.patName = row.GetPatName();
    order.pos = row.GetPos();
    order.type = row.GetType();
    order.quantity = row.GetQuantity();
    order.otherItems = row.GetOtherItems();
    order.cost = row.GetCost();
    order.note = row.GetValue(QStringLiteral("note"));
    order.plant = row.GetPlant();
    order.salesman = row.GetValue(QStringLiteral("salesman"));
    order.clearState = row.GetClearState();
    order.clearTime = row.GetValue(QStringLiteral("clearTime"));
    order.clearMan = row.GetValue(QStringLiteral("clearMan"));
    order.clearNote = row.GetValue(QStringLiteral("clearNote"));
    order.basis = SettlementBasis(row);
    return order;
}

struct LockedSettlement {
    int state = -1;        // -1: the order is gone or the read failed
    bool failed = false;   // the read failed (a lock wait ended, the server gone): not told as changed
    QString basis;
    QString note;     // clearNote as stored
};

// Must run inside a transaction, since the row lock lasts only until that ends. A negative count
// sets failed; a count of 0 means the order is gone and leaves state at -1 with failed false,
// which callers report as changed elsewhere.
LockedSettlement LockedSettlementOf(CRecordsetLease &rs, const QString &orderId)
{
    LockedSettlement locked;
    const int found = rs.Query(QStringLiteral("select * from task where id=%1 for update").arg(SqlQuote(orderId)));
    locked.failed = found < 0;
    if (found <= 0)
        return locked;
    CTaskRecord row(rs.Get());
    // The same lease runs further statements after this, so the row is copied and released from
    // the recordset before its values are read.
    row.CopyRow();
    row.m_pRecordset = nullptr;
    locked.state = row.GetClearState();
    locked.basis = SettlementBasis(row);
    locked.note = row.GetValue(QStringLiteral("clearNote"));
    return locked;
}

} // namespace

namespace SettlementStore {

// The head office filters by clinic and ignores doctor and salesman; a branch does the reverse. A
// negative state means any state, while 0 is a real filter. A chosen product takes the place of
// the order type. scope goes in as it stands, so it must be a complete SQL condition, with its own
// brackets if it contains "or".
QString Condition(const SettlementFilter &f)
{
    const char *dateColumn = f.byFinishDate ? "date_finish" : "date_send";
    const QString dates = QStringLiteral("(%1 >=%2 and %1 <=%3)").arg(QLatin1String(dateColumn), SettlementDay(f.begin), SettlementDay(f.end));
    const QString people = f.headOffice ? SettlementEquals("hospital", f.clinicId) : SettlementEquals("doctor", f.doctorId);
    const QString salesman = f.headOffice ? QStringLiteral("1=1") : SettlementEquals("salesman", f.salesmanId);
    const QString state = f.state < 0 ? QStringLiteral("1=1") : QStringLiteral("clearState=%1").arg(f.state);
    const QString product = !f.productId.isEmpty() ? SettlementEquals("type", f.productId) : SettlementEquals("category", f.orderTypeId);
    const QString scope = f.scope.isEmpty() ? QStringLiteral("1=1") : f.scope;
    return QStringList{dates, people, SettlementEquals("plant", f.labId), salesman, state, product, scope}.join(QStringLiteral(" and "));
}

bool Query(PFN_BUS_SEND busSend, const SettlementFilter &filter, QList<SettlementOrder> &orders)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    // Cleared only once a recordset is at hand, so a false return leaves the caller's list as it
    // was.
    orders.clear();
    // In the orders' numbers, whichever day picks them: the table is stored by the day sent.
    if (rs.Query(QStringLiteral("select * from task where %1 order by number").arg(Condition(filter))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            CTaskRecord row(rs.Get());
            orders << SettlementOrderOf(row);
        }
    }
    return true;
}

double Amount(const SettlementOrder &order)
{
    // A stored cost wins over the computed fee. As a float 0.01 falls just below the limit, so it
    // is computed like 0, while 0.02 is taken as stored. Writing a fee of 0 therefore brings the
    // computed amount back.
    if (double(float(order.cost)) >= 0.01)
        return order.cost;
    std::vector<OrderFee::Restoration> restorations;
    for (const OTHER_ITEM &item : OtherItem::ParseStored(order.otherItems))
        restorations.push_back({item.productId, item.quantity.toDouble()});
    return OrderFee::Compute(order.type, order.quantity, restorations);
}

// Stops at the first order that is gone, changed or unreadable, and settled then stays empty.
// Orders already settled are passed over without the right to change them, so Done can come with
// fewer ids than items: of three orders with the second settled, settled names the first and
// third.
SettleResult Settle(PFN_BUS_SEND busSend, const QList<SettlementItem> &items, int state, const QString &settler,
                    const QString &time, bool mayChangeSettled, QStringList &settled)
{
    settled.clear();
    CRecordsetLease rs(busSend);
    if (!rs)
        return SettleResult::Failed;
    QStringList written;
    const SettleResult result = CTransactionGuard::RunFor<SettleResult>(rs.Get(), SettleResult::Done, SettleResult::Failed, [&] {
        // Emptied inside the body, so a repeated run would not list an order twice.
        written.clear();
        for (const SettlementItem &item : items) {
            const LockedSettlement stored = LockedSettlementOf(rs, item.orderId);
            if (stored.failed)
                return SettleResult::Failed;
            if (stored.state < 0 || stored.basis != item.basis)
                return SettleResult::ChangedElsewhere;
            // The basis contains clearState, so an order settled elsewhere since listing has
            // already been refused above; only orders that were listed as settled get here.
            if (stored.state == kSettledState && !mayChangeSettled)
                continue;
            QString columns =
                QStringLiteral("clearState=%1,clearMan=%2,clearTime=%3").arg(state).arg(SqlQuote(settler), SqlQuote(time));
            // Setting state 0 leaves the stored cost alone. For other states a fee of 128.5 is
            // written as 128.50.
            if (state != 0 && item.hasFee)
                columns += QStringLiteral(",cost=") + QString::asprintf("%.2f", item.fee);
            if (!rs.Execute(QStringLiteral("update task set %1 where id=%2").arg(columns, SqlQuote(item.orderId))))
                return SettleResult::Failed;
            written << item.orderId;
        }
        return SettleResult::Done;
    });
    if (result == SettleResult::Done)
        settled = written;
    return result;
}

namespace {

// One column of one order under the order's lock: ChangedElsewhere when the
// order is gone or the listed value it rests on (what `listed` picks of it)
// is no longer stored, Settled by the settled rule; listed becomes the
// stored value afterwards.
FeeWrite WriteLocked(PFN_BUS_SEND busSend, const QString &orderId, const QString &assignment, bool mayChangeSettled,
                     QString LockedSettlement::*listedPart, QString &listed)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return FeeWrite::Failed;
    QString now;
    const FeeWrite result = CTransactionGuard::RunFor<FeeWrite>(rs.Get(), FeeWrite::Written, FeeWrite::Failed, [&] {
        const LockedSettlement stored = LockedSettlementOf(rs, orderId);
        if (stored.failed)
            return FeeWrite::Failed;
        if (stored.state < 0 || stored.*listedPart != listed)
            return FeeWrite::ChangedElsewhere;
        if (stored.state == kSettledState && !mayChangeSettled)
            return FeeWrite::Settled;
        if (!rs.Execute(QStringLiteral("update task set %1 where id=%2").arg(assignment, SqlQuote(orderId))))
            return FeeWrite::Failed;
        // Read back because the server may give the value in another form than it was sent, and
        // the next write compares with the server's form. The row is still locked, so no other
        // write comes between.
        const LockedSettlement written = LockedSettlementOf(rs, orderId);
        if (written.state < 0)
            return FeeWrite::Failed;
        now = written.*listedPart;
        return FeeWrite::Written;
    });
    // On any other result listed stays as it was, so a new try is checked against the same listed
    // value.
    if (result == FeeWrite::Written)
        listed = now;
    return result;
}

} // namespace

FeeWrite WriteFee(PFN_BUS_SEND busSend, const QString &orderId, double fee, bool mayChangeSettled, QString &basis)
{
    return WriteLocked(busSend, orderId, QStringLiteral("cost=") + QString::asprintf("%.2f", fee), mayChangeSettled,
                       &LockedSettlement::basis, basis);
}

// Rests on the note alone, so a fee changed elsewhere does not block it. A settlement made
// elsewhere is caught by the settled rule and gives Settled, where WriteFee gives
// ChangedElsewhere.
FeeWrite WriteNote(PFN_BUS_SEND busSend, const QString &orderId, const QString &note, bool mayChangeSettled, QString &listed)
{
    return WriteLocked(busSend, orderId, QStringLiteral("clearNote=") + SqlQuote(note), mayChangeSettled,
                       &LockedSettlement::note, listed);
}

} // namespace SettlementStore
