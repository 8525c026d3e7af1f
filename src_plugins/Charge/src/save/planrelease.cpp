// Releasing a receipt's plan items and the plans' states.
#include "planrelease.h"

#include "chargeevents.h"
#include "chargenotices.h"
#include "planqueries.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <QStringList>

namespace {

bool Exec(IDbRecordset *rs, const QString &sql) { return rs->Execute(sql.toUtf8().constData()); }

int Query(IDbRecordset *rs, const QString &sql) { return rs->Query(sql.toUtf8().constData()); }

QString Field(IDbRecordset *rs, const char *column) { return QString::fromUtf8(rs->GetField(column)); }

} // namespace

CPlanRelease::CPlanRelease(PFN_BUS_SEND busSend)
    : m_busSend(busSend)
{
}

bool CPlanRelease::Run(const QString &receiptId)
{
    m_items.clear();
    m_plans.clear();
    CRecordsetLease rs(m_busSend);
    if (!rs)
        return false;
    {
        CTransactionGuard transaction(rs.Get());
        if (!transaction.IsOpen() || !Store(rs.Get(), receiptId) || !transaction.Commit())
            return false;
    }
    for (const Item &item : m_items) {
        AnnounceChargeChange(m_busSend, NET_CHARGE_PLAN_ITEM_CHANGED,
                                ChargeNotices::Field(item.id, NET_ID_FIELD_SIZE) + item.plan.toUtf8());
    }
    for (const PlanChange &change : m_plans) {
        AnnounceChargeChange(m_busSend, NET_CHARGE_PLAN_STATE_CHANGED,
                                ChargeNotices::Field(change.plan, NET_ID_FIELD_SIZE) + change.patient.toUtf8());
    }
    return true;
}

bool CPlanRelease::Store(IDbRecordset *rs, const QString &receiptId)
{
    if (Query(rs, QStringLiteral("select id,tplan from tp_detail where receipt=%1 FOR UPDATE").arg(SqlQuote(receiptId))) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            m_items.push_back({Field(rs, "id"), Field(rs, "tplan")});
    }
    QStringList plans;
    for (const Item &item : m_items) {
        if (!Exec(rs, QStringLiteral("update tp_detail set receipt=NULL, state='' where id=%1").arg(SqlQuote(item.id))))
            return false;
        if (!plans.contains(item.plan))
            plans << item.plan;
    }
    for (const QString &plan : plans) {
        if (!RecomputePlan(rs, plan))
            return false;
    }
    return true;
}

bool CPlanRelease::RecomputePlan(IDbRecordset *rs, const QString &plan)
{
    const QString id = SqlQuote(plan);
    if (Query(rs, QStringLiteral("select state, patient from treat_plan where id=%1 FOR UPDATE").arg(id)) <= 0)
        return true;   // a plan deleted meanwhile has no state to keep
    const int state = Field(rs, "state").toInt();
    const QString patient = Field(rs, "patient");
    if (Query(rs, QStringLiteral("select count(id) as a,count(receipt) as b from tp_detail where tplan=%1").arg(id)) <= 0)
        return false;
    const int newState = PlanQueries::PlanStateFor(Field(rs, "a").toInt(), Field(rs, "b").toInt(), state);
    if (newState == state)
        return true;
    if (!Exec(rs, QStringLiteral("update treat_plan set state=%1 where id=%2").arg(newState).arg(id)))
        return false;
    m_plans.push_back({plan, patient});
    return true;
}
