// The statements of the repair runs. A failed statement inside a run is
// passed over (the database module logs it) and the run goes on.
#include "chargerepairs.h"

#include "chargeevents.h"
#include "chargenotices.h"
#include "newrowid.h"
#include "receiptrecord.h"

#include "logline.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QStringList>

#include <cmath>

namespace ChargeRepairs {

namespace {

// Serves both as the name written into a debt detail and as the search key AdjustDebts sums by. A
// change here makes debts stored under the old name invisible to that sum, and they would be added
// again.
const char kAdjustDebtName[] = "调整欠费";

// Text that is no number reads as 0, so the callers' subtractions work on a missing sum as if
// nothing had been booked.
double Amount(CRecordsetLease &rs, const char *column) { return rs.Field(column).toDouble(); }

// Receipts whose details do not add up to the receivable amount get a
// "调整应收" detail of the difference.
void AdjustReceivables(PFN_BUS_SEND busSend, CRecordsetLease &receipts, CRecordsetLease &rs)
{
    // The receipts cursor stays open on its own lease for the whole walk. The sums and inserts go
    // through rs, because a statement on the walking lease would replace the rows still to be
    // read.
    for (; !receipts->IsEOF(); receipts->MoveNext()) {
        const QString id = receipts.Field("id");
        if (rs.Query(QStringLiteral("select sum(discount_fee) as f_need from detail where receipt=%1").arg(SqlQuote(id)))
            < 0)
            continue;
        // With fee_need 100 and details summing to 80 the difference is 20, and a detail of 20.00
        // closes the gap; details summing to 130 give -30.00. A second run then finds both sides
        // equal and inserts nothing.
        const double difference = Amount(receipts, "fee_need") - Amount(rs, "f_need");
        if (std::fabs(difference) <= 0.001)
            continue;
        const QString amount = QString::number(difference, 'f', 2);
        // %3 stands three times, so price, fee and discount_fee all carry the difference. fact_pay
        // is not set here: AdjustStrict fills it afterwards with its update over all details,
        // which is why that update has to come later.
        rs.Execute(QStringLiteral("insert into detail (id, receipt, name, unit, quantity, ratio, price, fee, discount_fee)"
                                  "values (%1, %2, '调整应收', '次', '1', 100, %3, %3, %3) ")
                       .arg(SqlQuote(NewRowId(busSend)), SqlQuote(id), amount));
    }
}

// The debt goes onto the patient's latest receipt, less what adjustment
// details there already carry, so that a second run adds nothing.
void AdjustDebts(PFN_BUS_SEND busSend, CRecordsetLease &totals, CRecordsetLease &rs)
{
    // Only negative balances are debts. No debtors and a failed query both end the run here. The
    // query also takes over the lease's record set, so a caller must have finished with whatever
    // it was reading there.
    if (totals.Query(QStringLiteral("select client, balance from charge_total where balance < 0")) <= 0)
        return;
    for (; !totals->IsEOF(); totals->MoveNext()) {
        const double balance = Amount(totals, "balance");
        // Newest first, so the row the lease stands on after the query is the patient's latest
        // receipt that is not cancelled. A patient without one is passed over and his debt stays
        // unbooked.
        if (rs.Query(QStringLiteral("select id from receipt where Client=%1 and iscancel=0 order by date desc")
                         .arg(SqlQuote(totals.Field("client"))))
            <= 0)
            continue;
        // Copied out before rs runs its next query, which replaces the row it came from.
        const QString latest = rs.Field("id");
        if (rs.Query(QStringLiteral("select sum(fact_pay) as carried from detail where receipt=%1 and name=%2")
                         .arg(SqlQuote(latest), SqlQuote(QString::fromUtf8(kAdjustDebtName))))
            < 0)
            continue;
        // Both figures are negative for a debt. A balance of -50 with -30 already carried leaves
        // -20 to add; with -50 carried the difference is 0 and the patient is skipped.
        const double debt = balance - Amount(rs, "carried");
        if (std::fabs(debt) <= 0.001)
            continue;
        // Fee and discount_fee are 0 and only fact_pay holds the negative amount. The detail
        // therefore leaves the sum AdjustReceivables compares with fee_need unchanged, and the two
        // adjustments do not disturb each other.
        rs.Execute(QStringLiteral("insert into detail (id, receipt, name, unit, quantity, ratio, price, fee,discount_fee, "
                                  "fact_pay)values (%1, %2, %3, '次', '1', 100, 0, 0, 0, %4) ")
                       .arg(SqlQuote(NewRowId(busSend)), SqlQuote(latest), SqlQuote(QString::fromUtf8(kAdjustDebtName)),
                            QString::number(debt, 'f', 2)));
    }
}

// One lease walks an outer result while the other runs the statements for each row; a single one
// could not do both.
struct TwoLeases {
    CRecordsetLease a;
    CRecordsetLease b;
};

// Both connections, or none (the first given back when the second fails).
std::optional<TwoLeases> Borrow(PFN_BUS_SEND busSend)
{
    // The second lease starts empty, so no second connection is asked for until the first is known
    // to be there.
    TwoLeases leases{CRecordsetLease(busSend), CRecordsetLease()};
    if (!leases.a)
        return std::nullopt;
    leases.b = CRecordsetLease(busSend);
    if (!leases.b)
        return std::nullopt;
    return leases;
}

// The bonus set with its log line in one transaction; its notice kept once stored.
void StoreReceiptBonus(PFN_BUS_SEND busSend, CRecordsetLease &rs, CReceiptRecord &receipt, double used,
                       QList<QByteArray> &mended)
{
    const QString id = receipt.GetId();
    // The result covers the update and the log line together. Only then does the receipt's notice
    // join mended, so other workstations are not told of a change that was not stored.
    if (CTransactionGuard::RunAll(
            rs.Get(),
            {QStringLiteral("update receipt set fact_bonus = %1 where id=%2").arg(QString::number(used, 'f', 6), SqlQuote(id))},
            [&] {
                // The log line goes through the same connection as the update, which is what makes
                // it part of the transaction. Its result is handed back so that a failed log line
                // fails the whole.
                return WriteLogLine(busSend, rs.Get(), "修改", "收费单", id,
                                    QStringLiteral("修复收费单会员卡赠金消费金额，id=%1").arg(id), NET_CHARGE_RECEIPT_CHANGED);
            }))
        mended << ChargeNotices::ReceiptData(receipt);
}

} // namespace

// Runs in a fixed order on one pair of leases: details are first made to match the receivable
// amounts, then everything is marked paid, and debts are booked last. Only a failed receipt query
// gives NoReceipts; an empty result still goes through the remaining steps and ends as Done.
Outcome AdjustStrict(PFN_BUS_SEND busSend)
{
    std::optional<TwoLeases> leases = Borrow(busSend);
    if (!leases)
        return Outcome::NoConnection;
    if (leases->a.Query(QStringLiteral("select id, fee_need, Server, date, fid from receipt where iscancel = 0")) < 0)
        return Outcome::NoReceipts;
    AdjustReceivables(busSend, leases->a, leases->b);
    leases->a.Execute(QStringLiteral("update receipt set ispayed=1 where ispayed = 0"));
    // Has to run before AdjustDebts. Debt details have a discount_fee of 0, so running it
    // afterwards would overwrite the debts just booked in fact_pay with 0.
    leases->a.Execute(QStringLiteral("update detail set fact_pay = discount_fee, debt = 0"));
    AdjustDebts(busSend, leases->a, leases->b);
    return Outcome::Done;
}

Outcome AdjustDebt(PFN_BUS_SEND busSend)
{
    std::optional<TwoLeases> leases = Borrow(busSend);
    if (!leases)
        return Outcome::NoConnection;
    AdjustDebts(busSend, leases->a, leases->b);
    return Outcome::Done;
}

std::optional<int> RepairDuplicateIds(PFN_BUS_SEND busSend)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return std::nullopt;
    QStringList ids;
    // The comparison section='' counts as 1 or 0, so its sum is the number of local copies. An id
    // stored with sections '', 'A' and 'B' gives copies 3 and locals 1, and the deletes below
    // leave the '' row.
    if (rs.Query(QStringLiteral("select id, count(id) as copies, sum(section='') as locals from receipt "
                                "group by id having count(id) > 1"))
        > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            // Without a local copy every copy would go: all are kept.
            if (rs.Field("locals").toInt() > 0)
                ids << rs.Field("id");
        }
    }
    // The ids were collected first because there is only one lease: a delete inside the walk would
    // disturb the result being read.
    for (const QString &id : std::as_const(ids))
        rs.Execute(QStringLiteral("delete from receipt where id=%1 and section <> ''").arg(SqlQuote(id)));
    // Counts ids, not deleted rows: the example with two branch copies adds 1.
    return int(ids.size());
}

// Announces only after StoreBonus has returned, when both connections are given back and each
// transaction is finished.
Outcome RepairBonus(PFN_BUS_SEND busSend, const QString &patientId)
{
    QList<QByteArray> mended;
    const Outcome outcome = StoreBonus(busSend, patientId, mended);
    AnnounceBonus(busSend, mended);
    return outcome;
}

void AnnounceBonus(PFN_BUS_SEND busSend, const QList<QByteArray> &mended)
{
    for (const QByteArray &notice : mended)
        AnnounceChargeChange(busSend, NET_CHARGE_RECEIPT_CHANGED, notice);
}

Outcome StoreBonus(PFN_BUS_SEND busSend, const QString &patientId, QList<QByteArray> &mended)
{
    std::optional<TwoLeases> leases = Borrow(busSend);
    if (!leases)
        return Outcome::NoConnection;
    CRecordsetLease &receipts = leases->a;
    CRecordsetLease &rs = leases->b;
    // An empty id adds no condition, so the query below covers every patient.
    const QString onePatient = patientId.isEmpty() ? QString() : QStringLiteral(" and client=%1").arg(SqlQuote(patientId));
    // Only local receipts with a card payment are looked at. No such receipt and a failed query
    // both end as Done.
    if (receipts.Query(QStringLiteral("select id,fact_bonus,Server, Client, type, ispayed from receipt "
                                      "where fact_card>0 and iscancel = 0 and section=''%1")
                           .arg(onePatient))
        <= 0)
        return Outcome::Done;
    for (; !receipts->IsEOF(); receipts->MoveNext()) {
        CReceiptRecord receipt;
        // Only these columns are filled in the record, so the notice later built from it has no
        // others to draw on. A column added here must also stand in the select above.
        for (const char *column : {"id", "fact_bonus", "Client", "Server", "type", "ispayed"})
            receipt.SetValue(QString::fromLatin1(column), receipts.Field(column));
        // A sum without grouping returns one row even when no card operation exists. The sum then
        // reads as 0, and a receipt that still shows bonus money is set to 0.
        if (rs.Query(QStringLiteral("select sum(operbonus) as sum from tessimoroper where opertype=3 and receipt=%1")
                         .arg(SqlQuote(receipt.GetId())))
            <= 0)
            continue;
        const double used = Amount(rs, "sum");
        // Differences up to 0.0001 count as equal. The extra 1e-9 keeps a difference of just that
        // size from being stored again because of floating-point rounding.
        if (std::fabs(receipt.GetFactBonus() - used) <= 0.0001 + 1e-9)
            continue;
        StoreReceiptBonus(busSend, rs, receipt, used, mended);
    }
    return Outcome::Done;
}

} // namespace ChargeRepairs
