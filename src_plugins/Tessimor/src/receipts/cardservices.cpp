/*
 * Answers the pricing questions about member cards from two sources: the card row is queried each
 * time, while plans and discount items come from the plan cache. FindForPatient and ListPromotions
 * fill card contexts through SetPlan. CalcDiscount splits a line's amount between an item
 * discount, a category discount and the plan's general ratio, in that order, and records limited
 * uses in CPlanUsage as it goes.
 */
#include "cardservices.h"

#include "hostnow.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <algorithm>

namespace {

// The part of a base the item makes payable: radio 1 a percentage paid,
// 0 an amount off per use, any other a price per use.
double ItemPayable(CDiscountItemRecord &item, double base, int uses)
{
    // With a base of 200 and 2 uses, radio 1 and sum 80 gives 160, radio 0 and sum 30 gives 140,
    // and a price of 50 gives 100. An amount off larger than the base stops at 0.
    switch (item.GetRadio()) {
    case 1:
        return item.GetSum() * base / 100;
    case 0:
        return std::max(0.0, base - item.GetSum() * uses);
    default:
        return item.GetSum() * uses;
    }
}

void SetPlan(CARD_CONTEXT *context, CMembercatRecord &plan)
{
    context->plan = plan.GetId();
    context->planName = plan.GetCatName();
    context->bRound = plan.GetBRound() != 0;
    context->max = float(plan.GetMax());
    context->feeratio = float(plan.GetFeeRatio());
}

} // namespace

CCardServices::CCardServices(PFN_BUS_SEND busSend, CPlanCache &cache, CPlanUsage &usage)
    : m_busSend(busSend)
    , m_cache(cache)
    , m_usage(usage)
{
}

QString CCardServices::Today() const
{
    return HostNow(m_busSend).toString(QStringLiteral("yyyy-MM-dd"));
}

void CCardServices::FindForPatient(const QString *patientId, CARD_CONTEXT *context)
{
    if (!context)
        return;
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return;
    // Defaults come before the query, so without an active card the context shows no plan and no
    // discount.
    context->planName = QStringLiteral("无");
    context->bRound = false;
    context->max = 0;
    context->feeratio = 0;
    context->statusText.clear();
    const QString select = QStringLiteral("select id,membercat,code,curcurrency,bonus,enddate from tessimorbase where ");
    // A card code given in the context wins over the patient id.
    const QString sql = context->cardCode.isEmpty()
                            ? select + QStringLiteral("patientid=%1 and state=1 ").arg(SqlQuote(patientId ? *patientId : QString()))
                            : select + QStringLiteral("code=%1 and state=1 ").arg(SqlQuote(context->cardCode));
    if (rs.Query(sql) <= 0)
        return;
    context->card = rs.Field("id");
    context->cardCode = rs.Field("code");
    // A plan that is not found leaves the defaults standing, though the card itself is still
    // reported.
    if (PlanEntry plan = m_cache.FindPlan(rs.Field("membercat")))
        SetPlan(context, *plan);
    context->statusText = CardStatusText(m_busSend, rs.Field("enddate"), rs.Field("curcurrency").toDouble(),
                                         rs.Field("bonus").toDouble());
}

void CCardServices::ListPromotions(int type, CARD_CONTEXT_LIST *list)
{
    if (type == 0 || !list)
        return;
    const QString today = Today();
    for (const PlanEntry &plan : m_cache.Plans().List(true)) {
        if (plan->GetType() != type || plan->GetBActive() == 0)
            continue;
        // Text in year-month-day order compares like dates, and a plan still runs on its end day.
        // Without a start the end is not looked at either.
        if (!plan->GetStart().isEmpty() && (plan->GetStart() > today || plan->GetEnd() < today))
            continue;
        // A limit below 1 means unlimited; with a limit of 5 the plan drops out once 5 uses are
        // counted.
        if (plan->GetTimes() >= 1 && plan->GetUsedTimes() >= plan->GetTimes())
            continue;
        // Only the raw pointer in the list is kept, so whoever owns the list has to free the
        // contexts.
        auto *context = new CARD_CONTEXT;
        SetPlan(context, *plan);
        list->push_back(context);
    }
}

// Shares are added to the payable amount passed in, so its starting value counts. Only the first
// matching item discount and the first matching category discount are applied.
void CCardServices::CalcDiscount(const CARD_DISCOUNT_QUERY *query, double *payable)
{
    if (!query || !payable)
        return;
    const QString planId = QString::fromUtf8(query->plan ? query->plan : "");
    const QString card = QString::fromUtf8(query->card ? query->card : "");
    double remaining = query->amount;
    int qty = query->quantity;
    int used = query->quantity;
    bool found = false;
    const std::vector<DiscountItemEntry> items = m_cache.ListPlanItems(planId);
    for (const DiscountItemEntry &item : items) {
        if (item->GetType() != 1 || item->GetItem() != query->item)
            continue;
        found = true;
        double base = remaining;
        if (item->GetTimes() != 0) {
            const QString spanKey = item->GetSpan() == 0 ? QStringLiteral("0") : query->year;
            const int avail = m_usage.GetRemainingUses(card, spanKey, item->GetId(), item->GetTimes());
            // No uses left: the whole line falls through to the category discount or the plan's
            // ratio.
            if (avail <= 0) {
                found = false;
                break;
            }
            // Uses cover only part of the line. For 300 at quantity 3 with 2 uses left, base
            // becomes 200 and quantity 1; the other 100 stays in remaining, and found stays false
            // so that it is priced below.
            if (avail < qty) {
                base = base / qty * avail;
                qty -= avail;
                found = false;
                used = avail;
            } else {
                used = qty;
            }
            // Pricing a limited item has this side effect: the uses are recorded even before the
            // receipt is stored.
            m_usage.AddPendingUse(item->GetId(), card, spanKey, used, item->GetTimes(), item->GetItem());
        }
        remaining -= base;
        *payable += ItemPayable(*item, base, used);
        break;
    }
    if (!found) {
        for (const DiscountItemEntry &item : items) {
            if (item->GetType() != 2 || item->GetItemId() != query->topCategory)
                continue;
            found = true;
            *payable += ItemPayable(*item, remaining, qty);
            remaining = 0;
            break;
        }
    }
    if (found)
        return;
    // The uncovered rest is paid at the plan's ratio: 100 left at a ratio of 90 adds 90.
    if (PlanEntry plan = planId.isEmpty() ? nullptr : m_cache.FindPlan(planId))
        *payable += plan->GetFeeRatio() * remaining / 100;
    else
        *payable = remaining;
}
