/*
 * Takes back what a voided receipt did to member cards. Run copies the receipt's card operations
 * under the void's own receipt id, credits the cards, logs each credit and then releases the plan
 * uses, all on one connection. Caches and other workstations hear of it through a closure that
 * runs at once, or is handed to the caller when the caller owns the transaction. ForgetReceipts
 * separately deletes the use rows of a list of receipts.
 */
#include "cardvoid.h"

#include "cardoperation.h"
#include "detachedrecord.h"
#include "hostnow.h"
#include "planusage.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "tessimoroperrecord.h"
#include "transactionguard.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace CardVoid {

namespace {

// A plan row whose use was already given back by a void.
const char kReleasedSpan[] = "-1";

// What is needed after the database work: rowId is the new counter row, and the card, code and
// amounts feed the log line and the announcement.
struct Reversal {
    QString rowId;
    QString cardId;
    QString code;
    double fee;
    double bonus;
};

// The rows are read out completely and detached, because the caller uses the same recordset for
// its inserts and updates.
QList<std::shared_ptr<CTessimoroperRecord>> ReadOperations(IDbRecordset *rs, const QString &receipt)
{
    QList<std::shared_ptr<CTessimoroperRecord>> rows;
    if (Recordset::Query(rs, QStringLiteral("select * from tessimoroper where receipt=%1").arg(SqlQuote(receipt))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            rows.append(std::shared_ptr<CTessimoroperRecord>(DetachedCopy<CTessimoroperRecord>(rs)));
        }
    }
    return rows;
}

// The section is copied with the rest; the generic writers leave it out otherwise.
class CSectionWritten {
public:
    // Lifts the skip for the lifetime of the object; the destructor sets it again on every way
    // out, including an early return. The record must outlive the guard.
    explicit CSectionWritten(CTessimoroperRecord &record) : m_record(record) { m_record.SetFieldSkip(QStringLiteral("section"), false); }
    ~CSectionWritten() { m_record.SetFieldSkip(QStringLiteral("section"), true); }

private:
    CTessimoroperRecord &m_record;
};

bool Reverse(PFN_BUS_SEND busSend, IDbRecordset *rs, const CARD_VOID &request, QList<Reversal> &done)
{
    const QString counter = QString::fromUtf8(request.voidId);
    // Rows already stored under the void's receipt id mean the cards were credited before, so a
    // repeated request does not credit them twice. It counts as success, with nothing added to
    // done.
    if (Recordset::Query(rs, QStringLiteral("select id from tessimoroper where receipt=%1").arg(SqlQuote(counter))) > 0)
        return true;
    QString receiver;
    BusSend<PM_USER_GET_ID>(busSend, 0, &receiver);
    const QString now = HostNow(busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const auto &row : ReadOperations(rs, QString::fromUtf8(request.receiptId))) {
        CSectionWritten section(*row);
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        // The detached copy turns into the counter row: receipt, receiver, id, type and date are
        // replaced, while the amounts stay those of the original operation.
        row->SetReceipt(counter);
        row->SetReceiver(receiver);
        row->SetId(id);
        row->SetOperType(CARD_OP_VOID_REFUND);
        row->SetOperDate(now);
        if (!InsertDetached(*row, rs))
            return false;
        // Changes are relative, so the card's other movements are kept. A row with fee 80, bonus
        // 20 and consumption 100 adds 80 and 20 to the balances and takes 100 off the consumed
        // total. The chained arg calls fill the lowest free markers first, so their order matters.
        const QString sql = QStringLiteral("update tessimorbase set curcurrency=curcurrency+%1,bonus=bonus+%2,"
                                           "consumeall=consumeall-%3,npoints=npoints-%4, lastdate=%5 where id=%6")
                                .arg(QString::number(row->GetOperFee(), 'f', 2), QString::number(row->GetOperBonus(), 'f', 2),
                                     QString::number(row->GetConsumeFee(), 'f', 2))
                                .arg(row->GetPoints())
                                .arg(SqlQuote(now), SqlQuote(row->GetCardId()));
        if (!Recordset::Execute(rs, sql))
            return false;
        done.append({id, row->GetCardId(), row->GetCode(), row->GetOperFee(), row->GetOperBonus()});
    }
    return true;
}

// Item rows go; the plan row of a limited plan stays, marked, and its count
// drops once. The plans whose count dropped are given back; the cache
// follows them only once the void is committed.
QStringList ReleaseUses(IDbRecordset *rs, CPlanCache &cache, const QString &receipt)
{
    struct Use {
        QString id;
        QString plan;
        int times;
    };
    // Collected first, since the statements below run on the same recordset.
    QList<Use> uses;
    // Rows already marked as released are left out, so a second void cannot lower the count again.
    if (Recordset::Query(rs, QStringLiteral("select id,plan,times from item_times where receipt=%1 and span!=%2")
                                 .arg(SqlQuote(receipt), SqlQuote(QString::fromUtf8(kReleasedSpan)))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            uses.append({Recordset::Field(rs, "id"), Recordset::Field(rs, "plan"), Recordset::Field(rs, "times").toInt()});
    }
    QStringList lowered;
    for (const Use &use : uses) {
        PlanEntry plan = cache.FindPlan(use.plan);
        // A row with times other than 0 belongs to an item. It is deleted, as is the row of a plan
        // that is unknown or has no limit, because no plan count has to drop for it.
        if (use.times != 0 || !plan || plan->GetTimes() < 1) {
            Recordset::Execute(rs, QStringLiteral("delete from item_times where id=%1").arg(SqlQuote(use.id)));
            continue;
        }
        // A plan is listed once per lowered row, so the cached count later falls by the same
        // number as the stored one.
        if (Recordset::Execute(rs, QStringLiteral("update membercat set used_times=used_times-1 where id=%1").arg(SqlQuote(use.plan))))
            lowered << use.plan;
        Recordset::Execute(rs, QStringLiteral("update item_times set span=%1 where id=%2")
                                   .arg(SqlQuote(QString::fromUtf8(kReleasedSpan)), SqlQuote(use.id)));
    }
    return lowered;
}

// The credits' log lines in the void's transaction: the transfer station
// carries each credit back to the card by its line.
bool LogReversals(PFN_BUS_SEND busSend, IDbRecordset *rs, const QList<Reversal> &reversals)
{
    for (const Reversal &r : reversals) {
        // Passing the recordset puts the log line on the void's connection; a line that cannot be
        // written fails the void.
        if (!CardOperation::Log(busSend, "新增", "会员作废补款", r.rowId,
                                QStringLiteral("会员卡：%1，作废补款金额：%2，赠金：%3")
                                    .arg(r.code, QString::number(r.fee, 'f', 2), QString::number(r.bonus, 'f', 2)),
                                NET_CARD_OPERATION_ADDED, rs))
            return false;
    }
    return true;
}

} // namespace

// Sets done to 1 on success and to 0 when no connection can be had. Missing arguments or failed
// work leave it untouched, so the caller has to give it a value beforehand.
void Run(PFN_BUS_SEND busSend, CPlanCache &cache, const CARD_VOID *request, int32_t *done)
{
    if (!request || !done || !request->receiptId || !request->voidId)
        return;
    // Declared out here so that an own lease lasts until the end of the function; it stays null
    // when the caller lent a connection.
    std::unique_ptr<CRecordsetLease> lease;
    IDbRecordset *rs = request->connection;
    if (!rs) {
        lease = std::make_unique<CRecordsetLease>(busSend);
        if (!*lease) {
            *done = 0;
            return;
        }
        rs = lease->Get();
    }
    QList<Reversal> reversals;
    QStringList lowered;
    // A second run after a deadlock starts again from the receipt as stored.
    const auto work = [&] {
        reversals.clear();
        // The cards are credited and logged before any use is released, and a failure in either
        // stops the work there.
        if (!Reverse(busSend, rs, *request, reversals) || !LogReversals(busSend, rs, reversals))
            return false;
        lowered = ReleaseUses(rs, cache, QString::fromUtf8(request->receiptId));
        return true;
    };
    // The caller's transaction when it lent its connection.
    if (!(lease ? CTransactionGuard::Run(rs, work) : work()))
        return;
    // The lists are captured by value because the closure may run after this function has
    // returned. The cache is captured by reference and has to live until then.
    auto tell = [busSend, &cache, reversals, lowered] {
        for (const QString &plan : lowered)
            cache.AddUsedTimes(plan, -1);
        for (const Reversal &r : reversals)
            CardOperation::Announce(busSend, r.rowId, r.cardId);
        for (const QString &plan : lowered)
            AnnouncePlanChanged(busSend, plan);
    };
    // With a lent connection the commit is the caller's, so the caller runs the closure after it.
    // Run earlier, it would report changes that may still be rolled back.
    if (request->connection && request->afterCommit)
        *request->afterCommit = tell;
    else
        tell();
    *done = 1;
}

// The flag is only ever cleared, so the caller sets it to true first. An empty list changes
// nothing, while receipts without a connection count as failed.
void ForgetReceipts(CARD_RECEIPTS_FORGET *request, intptr_t)
{
    if (!request || !request->receipts || request->receipts->isEmpty())
        return;
    if (!request->rs ||
        !Recordset::Execute(request->rs, QStringLiteral("delete from item_times where receipt in (%1)")
                                             .arg(SqlQuoteList(*request->receipts))))
        request->done = false;
}

} // namespace CardVoid
