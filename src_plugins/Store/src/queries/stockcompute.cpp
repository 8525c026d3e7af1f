// The stock computations over the ledger.
#include "stockcompute.h"

#include "messagebox.h"
#include "purchasedetailrecord.h"
#include "purchaserecord.h"
#include "recordsetlease.h"
#include "requisitiondetailrecord.h"
#include "requisitionrecord.h"
#include "rescodemxrecord.h"
#include "rescoderecord.h"
#include "savewait.h"
#include "resinforecord.h"
#include "sqlquote.h"
#include "storecache.h"
#include "storeformat.h"
#include "trace.h"
#include "transactionguard.h"

#include <QHash>
#include <QMetaObject>
#include <QSet>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace StockCompute {

namespace {

// Derives item and batch totals from the movement ledger and writes back the ones that disagree.
// The recompute of one item and the repair of every item work alike: the database groups the
// ledger, Accumulate folds the groups into sums, the sums are compared with the stored totals, and
// ReconcileBatches then aligns the batch rows. New totals reach the record, the network or the
// cache only after the transaction has committed. ApplyLedgerLineToItem is the incremental way: it
// moves the stored totals by a single line inside the caller's transaction, without reading the
// ledger.
constexpr double kTotalTolerance = 0.001;
// The least quantity an average is divided by. At or below it RecomputeLockedTotals takes 0 as the
// average, and the update in ApplyLedgerLineToItem keeps the old price.
constexpr double kQuantityTolerance = 0.0001;
const char kBatchRepairFailed[] = "修复批次数据不成功，请与软件供应商联系！";

// Sums for one item or one batch, depending on the key of the map that holds them. The zero
// defaults matter, because operator[] creates an entry on first use and Accumulate adds to it at
// once.
struct BATCH_SUMS {
    double quantity = 0;
    // Units of type 1 lines alone, gift units included; the divisor of the average price.
    double inQuantity = 0;
    // Value of those same lines as price times quantity, without gift units, so gifts lower the
    // average.
    double inAmount = 0;
};

// Ordered byte-wise, so the empty batch number comes first.
using SumsMap = std::map<QByteArray, BATCH_SUMS>;

QString Field(CRecordsetLease &recordset, const char *column)
{
    return recordset.Field(column);
}

double Number(CRecordsetLease &recordset, const char *column)
{
    return recordset.Field(column).toDouble();
}

// One grouped ledger row into its sums.
void Accumulate(BATCH_SUMS &sums, int type, double quantity, double amount, double gift)
{
    // Gift units count as stock for type 1 only. With quantity 10, amount 50 and gift 2 the sums
    // gain 12 units and a value of 50, an average of about 4.17; a type 2 row of 3 then leaves
    // quantity 9 and the average as it was.
    if (type == 1)
        quantity += gift;
    const int sign = StockSign(type);
    // A type without a sign moves nothing, though its entry in the map already exists with zeros.
    if (sign == 0)
        return;
    sums.quantity = StoreFormat::StoredQuantity(sums.quantity + sign * quantity);
    if (type == 1) {
        sums.inAmount += amount;
        sums.inQuantity += quantity;
    }
}

// The grouped sums of the ledger, keyed by the column given.
SumsMap SumLedger(CRecordsetLease &recordset, const QString &sql, const char *keyColumn)
{
    SumsMap sums;
    if (recordset.Query(sql) <= 0)
        return sums;
    for (; !recordset->IsEOF(); recordset->MoveNext()) {
        // The query returns one row per type, so several rows with the same key meet in one entry
        // here. The key stays in bytes as read; callers that look an item up must convert its id
        // with toUtf8.
        Accumulate(sums[QByteArray(recordset->GetField(keyColumn))], Field(recordset, "type").toInt(),
                   Number(recordset, "quantity"), Number(recordset, "amount"), Number(recordset, "gift"));
    }
    return sums;
}

// The comparison that decides whether a total is rewritten, used for quantities and prices alike.
// A stored 10 against a computed 10.0005 is left alone, against 10.002 it is updated.
bool Differs(double a, double b)
{
    return std::fabs(a - b) > kTotalTolerance;
}

QString Exact(double value)
{
    return StoreFormat::ExactNumber(value);
}

// Only builds the statement; the caller runs it in its own transaction. The three-argument form of
// arg fills all places in one pass, so a percent sign in the id is not taken for a placeholder.
QString UpdateTotals(const QString &id, double quantity, double price)
{
    return QStringLiteral("update resCode set quantity=%1,price=%2 where id=%3").arg(Exact(quantity), Exact(price), SqlQuote(id));
}

// The message box belongs on the interface thread. Code running on a worker thread must pass
// false, which writes to the trace instead.
void ReportBatchFailure(bool interactive)
{
    if (interactive)
        ShowMessageBox(QString::fromUtf8(kBatchRepairFailed), QString());
    else
        Trace("_DB_:%s", kBatchRepairFailed);
}

// A batch row as read under the lock, kept so that ReconcileBatches can skip the update when
// nothing differs.
struct BatchRow {
    QString id;
    double quantity;
    double averagePrice;
};

// The id is whatever the bus handler puts into the string; it stays empty if none does.
QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// Inserts the batch row a ledger batch lacks, with the attributes of its
// latest stock line; false when the insert failed.
bool CreateBatch(PFN_BUS_SEND busSend, CRecordsetLease &recordset, CResCodeRecord &item, const QString &itemId,
                 const QString &number, double quantity, double average)
{
    CRescodeMxRecord batch(recordset.Get());
    // Lines of type 5 and 7 add to stock but are not taken as a source of attributes. Of the
    // remaining lines the one with the latest date is used.
    const QString sql = QStringLiteral("select size,unit,date,validdate,price,price_out,srcBatch,producer,regist,licence,brand from resinfo where res=%1 and section='' and batch=%2 and type!=5 and type!=7 order by date desc limit 1")
                            .arg(SqlQuote(itemId), SqlQuote(number));
    if (recordset.Query(sql) > 0) {
        batch.CopyRow();
    } else {
        // No line qualifies, so size and price come from the item, its price serving as both the
        // purchase and the selling price.
        batch.SetSize(item.GetSize());
        batch.SetPrice(item.GetPrice());
        batch.SetPrice_out(item.GetPrice());
    }
    batch.m_pRecordset = recordset.Get();
    // Set after the row was copied, so that the batch's own id, number and totals stand over
    // anything taken from the ledger line.
    batch.SetId(NewId(busSend));
    batch.SetResid(itemId);
    batch.SetQuantity(quantity);
    batch.SetAverage_price(average);
    batch.SetNo(number);
    return batch.Insert();
}

// The item's batch rows and ledger batches made to agree.
bool ReconcileBatches(PFN_BUS_SEND busSend, CRecordsetLease &recordset, CResCodeRecord &item, const QString &itemId,
                      const SumsMap &ledger)
{
    QHash<QString, BatchRow> rows;
    // The highest number in use. Text that is not an integer counts as 0, so rows "3", "7" and
    // "A12" give 7, and a new batch would be "8".
    int maxNo = 0;
    // Locks the batch rows after the caller has locked the item row; keep that order, as the other
    // writers follow it.
    const QString select = QStringLiteral("select id,no,quantity,average_price from rescode_mx where resid=%1 and section='' for update").arg(SqlQuote(itemId));
    if (recordset.Query(select) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            const QString no = Field(recordset, "no");
            rows.insert(no, {Field(recordset, "id"), Number(recordset, "quantity"), Number(recordset, "average_price")});
            maxNo = std::max(maxNo, no.toInt());
        }
    }
    for (const auto &[key, sums] : ledger) {
        const QString number = QString::fromUtf8(key);
        // A batch without type 1 lines has no purchase value to average, so it gets 0 and not a
        // division by zero.
        const double average = std::fabs(sums.inQuantity) > kTotalTolerance ? sums.inAmount / sums.inQuantity : 0;
        if (rows.contains(number)) {
            const BatchRow &row = rows[number];
            // Rows that already agree are not written.
            if (Differs(sums.quantity, row.quantity) || Differs(average, row.averagePrice)) {
                recordset.Execute(QStringLiteral("update rescode_mx set quantity=%1,average_price=%2 where id=%3")
                                      .arg(Exact(sums.quantity), Exact(average), SqlQuote(row.id)));
            }
            continue;
        }
        QString no = number;
        // Ledger lines without a batch number are gathered under a newly generated one.
        if (number.isEmpty()) {
            do
                no = QString::number(++maxNo);
            while (rows.contains(no));
        }
        if (!CreateBatch(busSend, recordset, item, itemId, no, sums.quantity, average))
            return false;
        rows.insert(no, {});
        // The unnumbered ledger lines take the new number in the same transaction. Without this
        // the next run would meet the empty batch again and create one more row for the same
        // stock.
        if (number.isEmpty()
            && !recordset.Execute(QStringLiteral("update resinfo set batch=%1 where res=%2 and batch='' and section=''")
                                      .arg(SqlQuote(no), SqlQuote(itemId))))
            return false;
    }
    return true;
}

} // namespace

// A type outside 1 to 7 gives 0. Accumulate and ApplyLedgerLineToItem then leave the totals as
// they are, so a new type has no effect on stock until it is listed here.
int StockSign(int type)
{
    switch (type) {
    case 1:
    case 3:
    case 5:
    case 7:
        return 1;
    case 2:
    case 4:
    case 6:
        return -1;
    default:
        return 0;
    }
}

ITEM_BALANCE_DATA MakeBalance(const QString &itemId, double quantity, double price)
{
    ITEM_BALANCE_DATA balance{};
    // One byte is held back so that the zero-filled field keeps its terminator; a longer id is
    // cut.
    const QByteArray id = itemId.toUtf8().left(NET_ID_FIELD_SIZE - 1);
    std::memcpy(balance.id, id.constData(), id.size());
    // The message carries single precision, so a receiver may see a slightly different number from
    // the one stored.
    balance.quantity = static_cast<float>(quantity);
    balance.price = static_cast<float>(price);
    return balance;
}

namespace {

// Unchanged and Changed let the transaction commit, the other two make it fail. BatchFailed is
// kept apart from Failed only because it is reported to the user or the trace.
enum class Recomputed { Unchanged, Changed, BatchFailed, Failed };

// Inside the recompute's transaction: the item locked, its totals and
// batches made to agree with the ledger.
Recomputed RecomputeLockedTotals(PFN_BUS_SEND busSend, CRecordsetLease &recordset, CResCodeRecord &item,
                                 const QString &itemId, double *total, double *average)
{
    // The lock comes before the ledger is summed. ApplyLedgerLineToItem locks the same row, so no
    // line can be folded in between the sum and the update. An item that does not exist ends here
    // as Failed.
    if (recordset.Query(QStringLiteral("select quantity,price from resCode where id=%1 for update").arg(SqlQuote(itemId))) <= 0)
        return Recomputed::Failed;
    // Both values are taken now, because the ledger query below reuses the recordset.
    const double storedQuantity = Number(recordset, "quantity");
    const double storedPrice = Number(recordset, "price");

    // Grouped by batch even though the item's totals are wanted first: the same sums serve both,
    // so item and batches come from one reading of the ledger.
    const SumsMap batches = SumLedger(recordset,
        QStringLiteral("select type,batch,sum(quantity) as quantity,sum(quantity*price) as amount,sum(gift) as gift from resinfo where res=%1 and section='' group by type,batch")
            .arg(SqlQuote(itemId)), "batch");
    double sum = 0, inAmount = 0, inQuantity = 0;
    // The average is weighted over all batches, not a mean of their averages: 50 for 12 units and
    // 40 for 8 units give 90 / 20 = 4.5.
    for (const auto &[number, sums] : batches) {
        sum = StoreFormat::StoredQuantity(sum + sums.quantity);
        inAmount += sums.inAmount;
        inQuantity += sums.inQuantity;
    }
    *total = sum;
    *average = std::fabs(inQuantity) > kQuantityTolerance ? inAmount / inQuantity : 0.0;
    const bool changed = Differs(*total, storedQuantity) || Differs(*average, storedPrice);
    if (changed && !recordset.Execute(UpdateTotals(itemId, *total, *average)))
        return Recomputed::Failed;
    // Runs even when the item's totals agree, since a batch row can be off while the sum is right.
    if (!ReconcileBatches(busSend, recordset, item, itemId, batches))
        return Recomputed::BatchFailed;
    // Speaks of the item's totals alone; batch rows may have been written under Unchanged too.
    return changed ? Recomputed::Changed : Recomputed::Unchanged;
}

// The database work of a recompute alone, fit for a worker thread: the
// record is only read; quantity and price receive the new totals.
Recomputed RecomputeLedgerTotals(PFN_BUS_SEND busSend, CResCodeRecord &item, double *quantity, double *price)
{
    const QString itemId = item.GetId();
    CRecordsetLease recordset(busSend);
    if (!recordset || itemId.isEmpty())
        return Recomputed::Failed;
    // Run once more after a deadlock: it reads everything again.
    Recomputed outcome = Recomputed::Failed;
    double total = 0, average = 0;
    // The guard returns only whether it committed, so the detailed outcome is carried out through
    // the captured variable. A second run overwrites outcome, total and average.
    const bool committed = CTransactionGuard::Run(recordset.Get(), [&] {
        outcome = RecomputeLockedTotals(busSend, recordset, item, itemId, &total, &average);
        return outcome == Recomputed::Changed || outcome == Recomputed::Unchanged;
    });
    // A commit that fails leaves outcome at Changed or Unchanged, so it is turned into Failed
    // here. The caller's quantity and price are written only after a commit.
    if (!committed)
        return outcome == Recomputed::BatchFailed ? outcome : Recomputed::Failed;
    *quantity = total;
    *price = average;
    return outcome;
}

// What follows a recompute on the interface thread: the record takes the
// new totals and, when interactive, the workstations hear of them.
bool TakeRecomputed(PFN_BUS_SEND busSend, CResCodeRecord &item, bool interactive, Recomputed outcome, double quantity,
                    double price)
{
    if (outcome == Recomputed::BatchFailed)
        ReportBatchFailure(interactive);
    if (outcome == Recomputed::BatchFailed || outcome == Recomputed::Failed)
        return false;
    // With Unchanged the record already holds values within the tolerance, so it is not touched
    // and nothing is sent.
    if (outcome == Recomputed::Changed) {
        item.SetQuantity(quantity);
        item.SetPrice(price);
        if (interactive) {
            const ITEM_BALANCE_DATA balance = MakeBalance(item.GetId(), quantity, price);
            NET_RECORD record{NET_STOCK_ITEM_BALANCE, &balance, sizeof balance};
            BusSend<PM_NET_SEND>(busSend, &record, 0);
        }
    }
    return true;
}

} // namespace

// Does both halves on the calling thread, so the caller waits for the database. With interactive
// false the record still takes the new totals, but no message goes out and a batch failure is only
// traced.
bool RecomputeItemStock(PFN_BUS_SEND busSend, CResCodeRecord &item, bool interactive)
{
    double quantity = 0, price = 0;
    const Recomputed outcome = RecomputeLedgerTotals(busSend, item, &quantity, &price);
    return TakeRecomputed(busSend, item, interactive, outcome, quantity, price);
}

bool RecomputeItemStockFor(QWidget *window, PFN_BUS_SEND busSend, CResCodeRecord &item)
{
    double quantity = 0, price = 0;
    CSaveWait wait(window, busSend);
    // The work reads item and writes this frame's two variables from the worker, so item must not
    // be changed until RunFor returns. The record is updated afterwards, back on the calling
    // thread.
    const Recomputed outcome = wait.RunFor<Recomputed>([&] { return RecomputeLedgerTotals(busSend, item, &quantity, &price); },
                                                       {Recomputed::Failed, Recomputed::BatchFailed});
    return TakeRecomputed(busSend, item, true, outcome, quantity, price);
}

// Relative to the stored totals, so no rounded read is ever written back,
// and kept at four places like every stored quantity. A stock-in moves the
// average first, from the quantity before the line (the assignments of one
// UPDATE run left to right); gift units add quantity but no value, and into
// stock left at 0 the average stays.
bool ApplyLedgerLineToItem(IDbRecordset *connection, CResInfoRecord &line, ITEM_BALANCE_DATA *balance)
{
    // The line may read through the same connection: take its values first.
    const QString itemId = line.GetRes();
    const int type = line.GetType();
    const double lineQuantity = line.GetQuantity();
    const double linePrice = line.GetPrice();
    const double gift = line.GetGift();
    if (!connection || itemId.isEmpty())
        return false;
    const QString id = SqlQuote(itemId);
    // Locks the item row until the caller's transaction ends, and fails when there is no such
    // item.
    if (Recordset::Query(connection, QStringLiteral("select quantity,price from resCode where id=%1 for update").arg(id)) <= 0)
        return false;
    const int sign = StockSign(type);
    QString sql;
    // Stock 10 at price 5 receiving 10 units at 8 with gift 2: added is 12, the price becomes
    // (10*5 + 80) / 22, about 5.91, and the quantity 22. The test before the division also keeps a
    // stock of -12 from dividing by zero.
    if (type == 1) {
        const QString added = Exact(lineQuantity + gift);
        sql = QStringLiteral("update resCode set price=if(quantity+%1>%2,(quantity*price+%3)/(quantity+%1),price),"
                             "quantity=round(quantity+%1,4) where id=%4")
                  .arg(added, QString::number(kQuantityTolerance), Exact(linePrice * lineQuantity), id);
    } else if (sign != 0) {
        // Other movements change the quantity only; price and gift play no part. A type 2 line of
        // 3 becomes round(quantity-3,4).
        sql = QStringLiteral("update resCode set quantity=round(quantity%1%2,4) where id=%3")
                  .arg(sign > 0 ? QLatin1Char('+') : QLatin1Char('-'))
                  .arg(Exact(lineQuantity), id);
    }
    // A type without a sign leaves the statement empty. That is not a failure: the totals stay and
    // the balance is still filled.
    if (!sql.isEmpty() && !Recordset::Execute(connection, sql))
        return false;
    // The database did the arithmetic, so the result has to be read back. Callers that do not need
    // it pass null.
    if (balance) {
        if (Recordset::Query(connection, QStringLiteral("select quantity,price from resCode where id=%1").arg(id)) <= 0)
            return false;
        *balance = MakeBalance(itemId, Recordset::Field(connection, "quantity").toDouble(),
                               Recordset::Field(connection, "price").toDouble());
    }
    return true;
}

namespace {

// What the repair stored for one item, carried from the transaction to the cache.
struct Totals {
    double quantity;
    double price;
};

// Inside the repair's transaction: every item's totals from the ledger, the
// changed ones into changed. In batch mode each item's batches are made to agree with the ledger too.
bool RepairLockedTotals(PFN_BUS_SEND busSend, CRecordsetLease &recordset, bool batchMode, QHash<QString, Totals> &changed)
{
    // A second run after a deadlock must not keep entries from the attempt that was rolled back.
    changed.clear();
    // Saves of any item wait until the totals are written.
    if (recordset.Query(QStringLiteral("select id from resCode order by id for update")) < 0)
        return false;
    const SumsMap sums = SumLedger(recordset,
        QStringLiteral("select res,type,sum(quantity) as quantity, sum(quantity*price) as amount, sum(gift) as gift from resinfo where section='' group by type,res"), "res");
    // Item id first, then batch number. Outside batch mode it stays empty, which is what makes the
    // loop below skip the batches.
    std::map<QByteArray, SumsMap> batches;
    if (batchMode && recordset.Query(QStringLiteral("select res,batch,type,sum(quantity) as quantity,sum(quantity*price) as amount,sum(gift) as gift from resinfo where section='' group by res,type,batch")) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            Accumulate(batches[QByteArray(recordset->GetField("res"))][QByteArray(recordset->GetField("batch"))],
                       Field(recordset, "type").toInt(), Number(recordset, "quantity"), Number(recordset, "amount"),
                       Number(recordset, "gift"));
        }
    }
    struct Stored {
        QString id, size;
        Totals totals;
    };
    // All rows are read into memory first, because the updates below go through the same recordset
    // and would disturb an open result.
    QList<Stored> stored;
    if (recordset.Query(QStringLiteral("select id,size,quantity,price from resCode order by id")) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext())
            stored.append({Field(recordset, "id"), Field(recordset, "size"), {Number(recordset, "quantity"), Number(recordset, "price")}});
    }
    for (const Stored &row : stored) {
        const auto found = sums.find(row.id.toUtf8());
        // An item without ledger lines counts as zero: a stored quantity of 5 with nothing behind
        // it is set to 0, and its price too.
        const BATCH_SUMS item = found == sums.end() ? BATCH_SUMS{} : found->second;
        const double average = item.inQuantity > kTotalTolerance ? item.inAmount / item.inQuantity : 0;
        if (Differs(item.quantity, row.totals.quantity) || Differs(average, row.totals.price)) {
            // A statement refused (a deadlock ends the whole transaction) fails the repair.
            if (!recordset.Execute(UpdateTotals(row.id, item.quantity, average)))
                return false;
            changed.insert(row.id, {item.quantity, average});
        }
        const auto ledger = batches.find(row.id.toUtf8());
        if (ledger == batches.end())
            continue;
        // CreateBatch asks the item only for size and price, when no ledger line offers them, so a
        // record with these two is enough.
        CResCodeRecord record;
        record.SetSize(row.size);
        record.SetPrice(average);
        if (!ReconcileBatches(busSend, recordset, record, row.id, ledger->second)) {
            // False because this runs on a worker thread. One batch that fails undoes the repair
            // of all items.
            ReportBatchFailure(false);
            return false;
        }
    }
    return true;
}

// Every item's totals from the ledger in one transaction, run once more
// after a deadlock; the changed ones, none when nothing was committed.
QHash<QString, Totals> RepairTotals(PFN_BUS_SEND busSend, CRecordsetLease &recordset, bool batchMode)
{
    QHash<QString, Totals> changed;
    if (!CTransactionGuard::Run(recordset.Get(), [&] { return RepairLockedTotals(busSend, recordset, batchMode, changed); }))
        changed.clear();
    return changed;
}

// One old purchase request into the purchase tables, inside the move's
// transaction.
bool MoveLockedRequisition(CRecordsetLease &recordset, CRequisitionRecord &requisition)
{
    CPurchaseRecord purchase(recordset.Get());
    // The purchase keeps the request's id, and its detail lines below refer to it by that id.
    purchase.SetId(requisition.GetId());
    purchase.SetNumber(requisition.GetNumber());
    purchase.SetChecker(requisition.GetChecker());
    purchase.SetClaimant(requisition.GetClaimant());
    purchase.SetDate(requisition.GetDate());
    purchase.SetNote(requisition.GetNote());
    purchase.SetValue(QStringLiteral("section"), requisition.GetValue(QStringLiteral("section")));
    purchase.SetChecktime(requisition.GetLastdate());
    purchase.SetLastdate(requisition.GetLastdate());
    purchase.SetState(requisition.GetState());
    if (!purchase.Insert())
        return false;
    const QString requisitionId = SqlQuote(requisition.GetId());
    QList<std::shared_ptr<CRequisitionDetailRecord>> lines;
    // A read that failed moves nothing: its lines would be deleted uncopied.
    const int found = recordset.Query(QStringLiteral("select * from requisition_detail where requisition=%1").arg(requisitionId));
    if (found < 0)
        return false;
    for (int i = 0; i < found && !recordset->IsEOF(); ++i, recordset->MoveNext()) {
        auto line = std::make_shared<CRequisitionDetailRecord>(recordset.Get());
        line->CopyRow();
        // The copied line holds its own values; it is detached because the shared recordset moves
        // on and is reused by the inserts.
        line->m_pRecordset = nullptr;
        lines.append(line);
    }
    // Starts only after the whole result has been read, since each insert uses the same recordset.
    for (const auto &line : lines) {
        CPurchaseDetailRecord detail(recordset.Get());
        detail.SetPurchase(requisition.GetId());
        detail.SetId(line->GetId());
        detail.SetName(line->GetName());
        detail.SetQuantity(line->GetQuantity());
        detail.SetCodeid(line->GetCodeid());
        detail.SetSize(line->GetSize());
        detail.SetUnit(line->GetUnit());
        detail.SetValue(QStringLiteral("section"), line->GetValue(QStringLiteral("section")));
        if (!detail.Insert())
            return false;
    }
    // Deleted only after every line was inserted. A refused delete returns false, so the copies
    // are rolled back and the request does not exist twice.
    return recordset.Execute(QStringLiteral("delete from requisition_detail where requisition=%1").arg(requisitionId))
           && recordset.Execute(QStringLiteral("delete from requisition where id=%1").arg(requisitionId));
}

// Whole or not at all, run once more after a deadlock.
void MoveRequisition(CRecordsetLease &recordset, CRequisitionRecord &requisition)
{
    // Each request has its own transaction, so one that fails does not hold up the others. It
    // stays in the old tables, where the next repair finds it again.
    CTransactionGuard::Run(recordset.Get(), [&] { return MoveLockedRequisition(recordset, requisition); });
}

void MoveOldPurchaseRequests(CRecordsetLease &recordset)
{
    // Collected before any is moved, as moving runs further statements on the recordset being
    // read.
    QList<std::shared_ptr<CRequisitionRecord>> requisitions;
    if (recordset.Query(QStringLiteral("select * from requisition where type<>0")) > 0) {
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            auto requisition = std::make_shared<CRequisitionRecord>(recordset.Get());
            requisition->CopyRow();
            requisition->m_pRecordset = nullptr;
            requisitions.append(requisition);
        }
    }
    for (const auto &requisition : requisitions)
        MoveRequisition(recordset, *requisition);
}

} // namespace

void RepairStockQuantities(PFN_BUS_SEND busSend, CStoreCache &cache)
{
    int32_t headOffice = 0;
    // At the head office neither the totals are repaired nor old requests moved.
    BusSend<PM_SETTING_IS_HEAD_OFFICE>(busSend, 0, &headOffice);
    if (headOffice)
        return;
    CRecordsetLease recordset(busSend);
    if (!recordset)
        return;
    BusSend<PM_TABLE_PROGRESS>(busSend, "修复当前库存量......", 0);
    QString batchMode;
    BusSend<PM_SETTING_GET>(busSend, "StoreBatchMode", &batchMode);
    // A setting that is not a number reads as 0, which leaves the batches out.
    const QHash<QString, Totals> changed = RepairTotals(busSend, recordset, batchMode.toInt() != 0);
    // The cache belongs to the user-interface thread: it takes the totals
    // there, then reloads as the repair asks.
    auto apply = [&cache, changed] {
        for (auto it = changed.begin(); it != changed.end(); ++it)
            cache.SetItemBalance(it.key(), it->quantity, it->price);
        cache.GetItemCache(true, true);
    };
    // The totals are copied into the call, so they outlive this function; the cache is held by
    // reference and must still exist when the call runs.
    cache.PostToOwnThread(apply);
    // Comes after the totals and outside their transaction, so a failure here does not undo the
    // repair.
    MoveOldPurchaseRequests(recordset);
}

} // namespace StockCompute
