/*
 * Counts the uses of a promotion plan and its limited items, in memory while a receipt is priced
 * and in the database once it is saved. In item_times a receipt has a row with times=0 naming its
 * plan and card, and rows with other times for its items; membercat.used_times counts the plan
 * itself. Reopen loads a saved receipt's rows, Reset(false) starts a pricing, AddPendingUse
 * collects what it grants, and Commit has Store write the result. Committed moves the cached
 * counts and empties the lists only after the save, so a refused one can be tried again.
 */
#include "planusage.h"

#include "detachedrecord.h"
#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <algorithm>

CPlanUsage::CPlanUsage(PFN_BUS_SEND busSend, CPlanCache &cache)
    : m_busSend(busSend)
    , m_cache(cache)
{
}

QString CardStatusText(PFN_BUS_SEND busSend, const QString &endDate, double money, double bonus)
{
    const QString today = HostNow(busSend).toString(QStringLiteral("yyyy-MM-dd"));
    // Dates are compared as text, which works because yyyy-MM-dd sorts like the calendar; endDate
    // must have that form. On its end date a card still counts as valid: "2024-03-31" expires on
    // "2024-04-01". An empty end date never expires.
    if (!endDate.isEmpty() && endDate < today)
        return QStringLiteral("本卡已过期!!!");
    return QStringLiteral("当前会员卡剩余金额：%1，剩余赠金：%2。")
        .arg(QString::number(money, 'f', 2), QString::number(bonus, 'f', 2));
}

void AnnouncePlanChanged(PFN_BUS_SEND busSend, const QString &planId)
{
    // The record carries only a pointer and a length in bytes, so the UTF-8 text needs a local
    // that lives until the send returns.
    const QByteArray data = planId.toUtf8();
    NET_RECORD record{NET_CARD_PLAN_CHANGED, data.constData(), uint32_t(data.size())};
    BusSend<PM_NET_SEND>(busSend, &record, 0);
}

QString CPlanUsage::NewId()
{
    QString id;
    BusSend<PM_DB_NEW_ID>(m_busSend, 0, &id);
    return id;
}

// The limit less the stored uses, less the pending ones, plus the reopened receipt's own. With a
// limit of 5, 3 stored of which 2 belong to the reopened receipt, and 1 pending, the result is 5 -
// 3 - 1 + 2 = 3. It can fall below zero when a limit was lowered after the uses were stored.
int CPlanUsage::GetRemainingUses(const QString &card, const QString &spanKey, const QString &itemId, int limit)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return 0;
    int avail = limit;
    // With the group by, an item never used gives no row at all, and the whole limit stays
    // available.
    if (rs.Query(QStringLiteral("select sum(times) as a from item_times where item=%1 and card=%2 and span=%3 "
                                "group by item,card,span")
                     .arg(SqlQuote(itemId), SqlQuote(card), SqlQuote(spanKey))) > 0)
        avail -= rs.Field("a").toInt();
    avail -= GetPendingUses(itemId, card);
    // The reopened rows are still in the table and were part of the sum above; without adding them
    // back the receipt would compete with its own earlier uses.
    for (const auto &use : m_reopened) {
        if (use->GetItem() == itemId && use->GetCard() == card && use->GetSpan() == spanKey)
            avail += use->GetTimes();
    }
    return avail;
}

// Uses of the same item, card and span are merged into one pending entry: a grant of 2 followed by
// one of 1 leaves a single entry of 3. The limit and name of the latest call replace earlier ones.
void CPlanUsage::AddPendingUse(const QString &itemId, const QString &card, const QString &spanKey, int uses, int limit,
                               const QString &name)
{
    m_limits.insert(itemId, {limit, name});
    for (const auto &use : m_pending) {
        if (use->GetItem() == itemId && use->GetCard() == card && use->GetSpan() == spanKey) {
            use->SetTimes(use->GetTimes() + uses);
            return;
        }
    }
    auto use = std::make_unique<CItemTimesRecord>();
    use->SetItem(itemId);
    use->SetCard(card);
    use->SetTimes(uses);
    use->SetSpan(spanKey);
    m_pending.push_back(std::move(use));
}

int CPlanUsage::GetPendingUses(const QString &itemId, const QString &card) const
{
    for (const auto &use : m_pending) {
        if (use->GetItem() == itemId && use->GetCard() == card)
            return use->GetTimes();
    }
    return 0;
}

// Only a plan with times above zero has its uses counted; an empty id, an unknown plan and times=0
// all mean unlimited.
bool CPlanUsage::LimitedPlan(const QString &planId)
{
    if (planId.isEmpty())
        return false;
    PlanEntry plan = m_cache.FindPlan(planId);
    return plan && plan->GetTimes() > 0;
}

void CPlanUsage::Reset(bool all)
{
    m_pending.clear();
    m_limits.clear();
    // A new pricing drops the grants of the last one but keeps the reopened rows, which
    // GetRemainingUses and WriteItemRows still need. The flag lets the save delete stored rows the
    // new pricing no longer grants.
    if (!all) {
        m_priced = true;
        return;
    }
    m_reopened.clear();
    m_priced = false;
    // The receipt is abandoned, so the use that Reopen took off the cached count goes back on. The
    // database count was not touched in between.
    if (!m_reopenedPlanId.isEmpty()) {
        if (LimitedPlan(m_reopenedPlanId))
            m_cache.AddUsedTimes(m_reopenedPlanId, 1);
        m_reopenedPlanId.clear();
    }
}

void CPlanUsage::Reopen(CARD_CONTEXT *context)
{
    if (!context)
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // The times=0 row tells which plan and card the receipt was saved with; the rows with item
    // uses are read separately below.
    if (rs.Query(QStringLiteral("select id,plan,card,cardcode from item_times where receipt=%1 and times=0 ")
                     .arg(SqlQuote(context->receipt))) > 0) {
        context->plan = rs.Field("plan");
        context->card = rs.Field("card");
        context->cardCode = rs.Field("cardcode");
    } else {
        context->plan.clear();
        context->card.clear();
        context->cardCode.clear();
        m_reopenedPlanId.clear();
        context->planName = QStringLiteral("无");
        context->bRound = false;
        context->max = 0;
    }
    context->statusText.clear();
    if (!context->card.isEmpty()
        && rs.Query(QStringLiteral("select curcurrency,bonus,enddate from tessimorbase where id=%1 and state=1")
                        .arg(SqlQuote(context->card))) > 0) {
        context->statusText = CardStatusText(m_busSend, rs.Field("enddate"), rs.Field("curcurrency").toDouble(),
                                             rs.Field("bonus").toDouble());
    }
    m_reopened.clear();
    m_priced = false;
    if (rs.Query(QStringLiteral("select * from item_times where receipt=%1 and times!=0 ").arg(SqlQuote(context->receipt))) > 0) {
        // The records stay in m_reopened after the lease on the recordset has ended, hence the
        // detached copies.
        for (; !rs->IsEOF(); rs->MoveNext()) {
            m_reopened.push_back(DetachedCopy<CItemTimesRecord>(rs.Get()));
        }
    }
    if (PlanEntry plan = context->plan.isEmpty() ? nullptr : m_cache.FindPlan(context->plan)) {
        // Given back in the cache only, so the plan can be chosen again while the receipt is
        // edited: a plan with 10 of 10 uses taken shows 9. Reset(true) or Committed settles it.
        if (plan->GetTimes() >= 1)
            m_cache.AddUsedTimes(context->plan, -1);
        // Remembered for unlimited plans as well; the places that change a count ask LimitedPlan
        // first.
        m_reopenedPlanId = context->plan;
        context->bRound = plan->GetBRound() != 0;
        context->max = float(plan->GetMax());
        context->feeratio = float(plan->GetFeeRatio());
    }
}

// Keeps one times=0 row per receipt by updating it in place when it exists. It is written even for
// a receipt without a plan, so that changing to no plan also replaces what was stored.
bool CPlanUsage::WritePlanRow(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now)
{
    if (Recordset::Query(rs, QStringLiteral("select id from item_times where receipt=%1 and times=0")
                                 .arg(SqlQuote(context.receipt))) > 0) {
        // Read before the update, which runs on the same recordset.
        const QString id = Recordset::Field(rs, "id");
        return Recordset::Execute(rs, QStringLiteral("update item_times set plan=%1, card=%2, cardcode=%3, receipt=%4, "
                                                     "operdate=%5 where id=%6")
                                          .arg(SqlQuote(context.plan), SqlQuote(context.card), SqlQuote(context.cardCode),
                                               SqlQuote(context.receipt), SqlQuote(now), SqlQuote(id)));
    }
    return Recordset::Execute(rs, QStringLiteral("insert into item_times (id, plan, item, card,cardcode, receipt, times, span, "
                                                 "operdate) values (%1,%2,'',%3,%4,%5, 0, '0', %6)")
                                      .arg(SqlQuote(NewId()), SqlQuote(context.plan), SqlQuote(context.card),
                                           SqlQuote(context.cardCode), SqlQuote(context.receipt), SqlQuote(now)));
}

// Writes what the pricing granted; the lists are cleared only once committed.
bool CPlanUsage::WriteItemRows(IDbRecordset *rs, const CARD_CONTEXT &context, const QString &now)
{
    QStringList kept;
    for (auto &use : m_pending) {
        auto stored = std::find_if(m_reopened.begin(), m_reopened.end(), [&](const auto &row) {
            return row->GetItem() == use->GetItem() && row->GetCard() == context.card;
        });
        if (stored != m_reopened.end()) {
            // Noted even when the number of uses is unchanged and nothing is written; otherwise
            // the delete loop below would remove the row.
            kept << (*stored)->GetId();
            if (use->GetTimes() != (*stored)->GetTimes()
                && !Recordset::Execute(rs, QStringLiteral("update item_times set times=%1, operdate=%2 where id=%3")
                                               .arg(use->GetTimes())
                                               .arg(SqlQuote(now), SqlQuote((*stored)->GetId()))))
                return false;
            continue;
        }
        // Plan, receipt and card come from the context being saved, not from the moment of
        // pricing.
        use->SetId(NewId());
        use->SetPlan(context.plan);
        use->SetReceipt(context.receipt);
        use->SetCard(context.card);
        use->SetCardCode(context.cardCode);
        use->SetOperDate(now);
        if (!InsertDetached(*use, rs))
            return false;
    }
    // Rows of uses the receipt no longer has; kept when it was not priced again.
    if (m_priced) {
        // If a receipt was stored with item A once and B twice and is priced again to A twice, the
        // loop above updates A and this one deletes B.
        for (const auto &left : m_reopened) {
            if (!kept.contains(left->GetId())
                && !Recordset::Execute(rs, QStringLiteral("delete from item_times where id=%1").arg(SqlQuote(left->GetId()))))
                return false;
        }
    }
    return true;
}

// Each limited item's uses counted again under lock, other receipts' only:
// a desk that saved a use since this pricing is seen here.
QString CPlanUsage::CheckItemLimits(IDbRecordset *rs, const CARD_CONTEXT &context)
{
    for (const auto &use : m_pending) {
        const Limit limit = m_limits.value(use->GetItem());
        // An item without an entry in m_limits yields a default Limit with times 0 and is skipped
        // like an unlimited one.
        if (limit.times <= 0)
            continue;
        int used = 0;
        if (Recordset::Query(rs, QStringLiteral("select sum(times) as a from item_times where item=%1 and card=%2 and span=%3 "
                                                "and receipt<>%4 FOR UPDATE")
                                     .arg(SqlQuote(use->GetItem()), SqlQuote(context.card), SqlQuote(use->GetSpan()),
                                          SqlQuote(context.receipt)))
            > 0)
            used = Recordset::Field(rs, "a").toInt();
        // With a limit of 3 and 2 uses on other receipts, one pending use passes (3) and two are
        // refused (4).
        if (used + use->GetTimes() > limit.times)
            return QStringLiteral("折扣项目【%1】的使用次数已用完，请重新计价！").arg(limit.name);
    }
    return {};
}

// Must run inside a transaction: the plan counts are moved before the item limits are checked, so
// a later refusal relies on the caller rolling them back. A receipt that keeps its plan leaves the
// count alone, since its use is already in it.
QString CPlanUsage::Store(IDbRecordset *rs, const CARD_CONTEXT &context, QStringList *moved)
{
    const QString failed = QStringLiteral("会员折扣使用记录保存失败！");
    // The promotion's count rises only while a use is left.
    if (LimitedPlan(context.plan) && context.plan != m_reopenedPlanId) {
        // Test and increment are one statement, so two desks cannot both take the last use: with 9
        // of 10 used, the first update makes it 10 and the second matches no row.
        if (!Recordset::Execute(rs, QStringLiteral("update membercat set used_times=used_times+1 where id=%1 "
                                                   "and (times<=0 or used_times<times)")
                                        .arg(SqlQuote(context.plan))))
            return failed;
        if (rs->GetAffectedRows() == 0) {
            PlanEntry plan = m_cache.FindPlan(context.plan);
            return QStringLiteral("折扣方案【%1】的使用次数已用完，请选择其他方案！").arg(plan ? plan->GetCatName() : context.plan);
        }
        moved->append(context.plan);
    }
    if (!m_reopenedPlanId.isEmpty() && m_reopenedPlanId != context.plan && LimitedPlan(m_reopenedPlanId)) {
        // The plan the receipt was saved with before loses its use; the condition keeps the count
        // from going below zero.
        if (!Recordset::Execute(rs, QStringLiteral("update membercat set used_times=used_times-1 where id=%1 and used_times>0")
                                        .arg(SqlQuote(m_reopenedPlanId))))
            return failed;
        moved->append(m_reopenedPlanId);
    }
    const QString refusal = CheckItemLimits(rs, context);
    if (!refusal.isEmpty())
        return refusal;
    const QString now = HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!WritePlanRow(rs, context, now) || !WriteItemRows(rs, context, now))
        return failed;
    return {};
}

void CPlanUsage::Committed(const CARD_CONTEXT &context, const QStringList &moved)
{
    // Brings the cache in line with the database. For an unchanged plan this cancels the -1 from
    // Reopen; for a changed one the old plan keeps its -1 and the new one gains 1.
    if (LimitedPlan(context.plan))
        m_cache.AddUsedTimes(context.plan, 1);
    // The saved receipt holds its plan's use now: closing the dialog must not count it again.
    m_reopenedPlanId.clear();
    m_pending.clear();
    m_limits.clear();
    m_reopened.clear();
    m_priced = false;
    for (const QString &plan : moved)
        AnnouncePlanChanged(m_busSend, plan);
}

void CPlanUsage::Commit(const CARD_CONTEXT *context, CARD_USAGE_STORE *store)
{
    if (!context)
        return;
    // The closure below runs after this call has returned, when the caller's context may be gone,
    // so it holds its own copy.
    const CARD_CONTEXT copy = *context;
    QStringList moved;
    if (store && store->connection) {
        store->refusal = Store(store->connection, copy, &moved);
        // Set only when everything was stored. The owner of the connection has to call it after
        // its commit; until then the lists and the cache stay as they were.
        if (store->refusal.isEmpty())
            store->afterCommit = [this, copy, moved] { Committed(copy, moved); };
        return;
    }
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // A second run after a deadlock counts the plan's uses afresh.
    if (!CTransactionGuard::Run(rs.Get(), [&] {
            moved.clear();
            return Store(rs.Get(), copy, &moved).isEmpty();
        }))
        return;
    Committed(copy, moved);
}
