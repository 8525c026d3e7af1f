// Releasing a receipt's plan items and the plans' states.
#include "planrelease.h"

#include "chargeevents.h"
#include "chargenotices.h"
#include "planqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QStringList>

CPlanRelease::CPlanRelease(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

bool CPlanRelease::Run(const QString &receiptId)
{
    if (!Write(receiptId))
        return false;
    // Reached only once Write has succeeded, so a desk that rereads on the notice finds the rows
    // already released.
    Announce();
    return true;
}

bool CPlanRelease::Write(const QString &receiptId)
{
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    // Each run, a second one after a deadlock too, finds its items afresh.
    return CTransactionGuard::Run(rs.Get(), [&] {
        // Store appends to both lists, so entries kept from a rolled back run would be announced
        // twice.
        m_items.clear();
        m_plans.clear();
        return Store(rs.Get(), receiptId);
    });
}

// Sends what the last Write left in the two lists, so it may follow only a Write that returned
// true: a failed one can leave entries of changes that were rolled back.
void CPlanRelease::Announce() const
{
    for (const Item &item : m_items) {
        AnnounceChargeChange(m_busSend, NET_CHARGE_PLAN_ITEM_CHANGED,
                                ChargeNotices::Field(item.id, NET_ID_FIELD_SIZE) + item.plan.toUtf8());
    }
    for (const PlanChange &change : m_plans) {
        AnnounceChargeChange(m_busSend, NET_CHARGE_PLAN_STATE_CHANGED,
                                ChargeNotices::Field(change.plan, NET_ID_FIELD_SIZE) + change.patient.toUtf8());
    }
}

// Plans before their items, as every plan path locks them.
bool CPlanRelease::Store(IDbRecordset *rs, const QString &receiptId)
{
    // Copied out first because the queries below reuse the same recordset. The sorted order makes
    // two releases that share plans lock them in the same sequence, so neither holds a plan the
    // other needs first.
    QStringList plans;
    if (Recordset::Query(rs, QStringLiteral("select distinct tplan from tp_detail where receipt=%1 order by tplan").arg(SqlQuote(receiptId))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            plans << Recordset::Field(rs, "tplan");
    }
    // A failed read stops the release; a plan deleted meanwhile is skipped.
    for (const QString &plan : plans) {
        // The patient is read along with the lock because the plan's announcement carries it. A
        // plan without a row is not recomputed, but its items are still freed below.
        const int held = Recordset::Query(rs, QStringLiteral("select patient from treat_plan where id=%1 FOR UPDATE").arg(SqlQuote(plan)));
        if (held < 0)
            return false;
        if (held > 0)
            m_plans.push_back({plan, Recordset::Field(rs, "patient")});
    }
    // Read again, now with row locks: the first read only found the plans and locked nothing, so
    // the items may have changed since.
    const int items = Recordset::Query(rs, QStringLiteral("select id,tplan from tp_detail where receipt=%1 FOR UPDATE").arg(SqlQuote(receiptId)));
    if (items < 0)
        return false;
    if (items > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            m_items.push_back({Recordset::Field(rs, "id"), Recordset::Field(rs, "tplan")});
    }
    for (const Item &item : m_items) {
        if (!Recordset::Execute(rs, QStringLiteral("update tp_detail set receipt=NULL, state='' where id=%1").arg(SqlQuote(item.id))))
            return false;
    }
    // Recomputed after the items are freed, so the new state reflects the release. Only plans
    // whose state moved stay in m_plans: with three plans and one moved, Announce sends one plan
    // notice but still one for each freed item.
    QList<PlanChange> moved;
    for (const PlanChange &change : m_plans) {
        bool changed = false;
        if (!PlanQueries::RecomputePlanState(rs, change.plan, &changed))
            return false;
        if (changed)
            moved.push_back(change);
    }
    m_plans = moved;
    return true;
}
