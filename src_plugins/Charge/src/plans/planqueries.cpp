// Treatment plans and their items in the database.
#include "planqueries.h"

#include "chargeevents.h"
#include "chargenotices.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

#include "recordsetlease.h"
#include "sqlquote.h"

namespace PlanQueries {

namespace {

enum PlanStateValue { kNoneCharged = 0, kSomeCharged = 1, kAllCharged = 2 };

// The current row as a record that outlives the recordset.
template <class Record>
Record *Detached(IDbRecordset *rs)
{
    auto *record = new Record(rs);
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

PlanItem ItemOf(CTpDetailRecord &row)
{
    PlanItem item;
    item.id = row.GetId();
    item.stdid = row.GetStdid();
    item.standard = row.GetStandard();
    item.alias = row.GetAlias();
    item.cateid = row.GetCateid();
    item.finance = row.GetFinance();
    item.finance2 = row.GetFinance2();
    item.unit = row.GetUnit();
    item.tooth = row.GetTooth();
    item.date = row.GetDate();
    item.state = row.GetState();
    item.receipt = row.GetReceipt();
    item.price = row.GetPrice();
    item.sum = row.GetSum();
    item.quantity = row.GetQuantity();
    item.code = row.GetCode();
    return item;
}

// The written columns of an item; receipt is never the editor's.
void Fill(CTpDetailRecord &record, const PlanItem &item, const QString &planId)
{
    record.Clear();
    record.SetId(item.id);
    record.SetStandard(item.standard);
    record.SetAlias(item.alias);
    record.SetCateid(item.cateid);
    record.SetFinance(item.finance);
    record.SetUnit(item.unit);
    record.SetPrice(item.price);
    record.SetQuantity(item.quantity);
    record.SetSum(item.sum);
    record.SetState(item.state);
    record.SetTooth(item.tooth);
    record.SetFinance2(item.finance2);
    record.SetStdid(item.stdid);
    record.SetDate(item.date);
    record.SetTplan(planId);
    record.SetCode(item.code);
}

QByteArray TwoIds(const QString &first, const QString &second)
{
    return ChargeNotices::Field(first, NET_ID_FIELD_SIZE) + second.toUtf8();
}

} // namespace

int PlanStateFor(int items, int charged, int current)
{
    if (items <= 0)
        return current;
    if (charged == 0)
        return kNoneCharged;
    return charged < items ? kSomeCharged : kAllCharged;
}

QList<CTreatPlanRecord *> LoadPlans(PFN_BUS_SEND busSend, const QString &patientId, bool allSections)
{
    QList<CTreatPlanRecord *> plans;
    CRecordsetLease rs(busSend);
    if (!rs)
        return plans;
    QString sql = QStringLiteral("select * from treat_plan where patient=%1").arg(SqlQuote(patientId));
    if (!allSections)
        sql += QStringLiteral(" and section=''");
    sql += QStringLiteral(" order by date desc");
    if (rs.Query(sql) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            plans << Detached<CTreatPlanRecord>(rs.Get());
    }
    return plans;
}

CTreatPlanRecord *LoadPlan(PFN_BUS_SEND busSend, const QString &planId)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from treat_plan where id=%1").arg(SqlQuote(planId))) <= 0)
        return nullptr;
    return Detached<CTreatPlanRecord>(rs.Get());
}

bool LoadItems(PFN_BUS_SEND busSend, const QString &planId, QList<PlanItem> *items)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    if (rs.Query(QStringLiteral("select * from tp_detail where tplan = %1 order by code").arg(SqlQuote(planId))) > 0) {
        CTpDetailRecord row(rs.Get());
        for (; !rs->IsEOF(); rs->MoveNext())
            items->push_back(ItemOf(row));
    }
    return true;
}

bool LoadItem(PFN_BUS_SEND busSend, const QString &itemId, PlanItem *item)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from tp_detail where id=%1").arg(SqlQuote(itemId))) <= 0)
        return false;
    CTpDetailRecord row(rs.Get());
    *item = ItemOf(row);
    return true;
}

SaveResult SavePlan(PFN_BUS_SEND busSend, CTreatPlanRecord &plan, bool isNew, QList<PlanItem> &changed,
                    const QStringList &removals, bool *removalFailed)
{
    *removalFailed = false;
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveResult::NoConnection;
    // Names are compared in the form the record writers store them.
    if (rs.Query(QStringLiteral("select id from treat_plan where name=%1 and id <>%2 and patient=%3")
                     .arg(SqlQuote(CTableRecord::StoredForm(plan.GetName())), SqlQuote(plan.GetId()),
                          SqlQuote(plan.GetPatient())))
        > 0)
        return SaveResult::DuplicateName;
    plan.m_pRecordset = rs.Get();
    const bool written = plan.Write(isNew) == CTableRecord::WriteResult::Done;
    plan.m_pRecordset = nullptr;
    if (!written)
        return SaveResult::PlanNotWritten;
    const QString planId = plan.GetId();
    CTpDetailRecord record(rs.Get());
    for (PlanItem &item : changed) {
        const bool added = item.id.isEmpty();
        if (added)
            BusSend<PM_DB_NEW_ID>(busSend, 0, &item.id);
        Fill(record, item, planId);
        if (record.Write(added) != CTableRecord::WriteResult::Done) {
            if (added)
                item.id.clear();
            continue;
        }
        if (added)
            AnnounceChargeChange(busSend, NET_CHARGE_PLAN_ITEM_ADDED, item.id.toUtf8());
        else
            AnnounceChargeChange(busSend, NET_CHARGE_PLAN_ITEM_CHANGED, TwoIds(item.id, planId));
    }
    for (const QString &id : removals) {
        if (!rs.Execute(QStringLiteral("delete from tp_detail where id=%1").arg(SqlQuote(id)))) {
            *removalFailed = true;
            break;
        }
        AnnounceChargeChange(busSend, NET_CHARGE_PLAN_ITEM_DELETED, id.toUtf8());
    }
    AnnounceChargeChange(busSend, isNew ? NET_CHARGE_PLAN_ADDED : NET_CHARGE_PLAN_CHANGED,
                         TwoIds(planId, plan.GetPatient()));
    return SaveResult::Saved;
}

int LinkItemsToReceipt(PFN_BUS_SEND busSend, const QString &planId, const QString &patientId,
                       const QString &receiptId, const QStringList &itemIds, int currentState)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return currentState;
    const QString receipt = SqlQuote(receiptId);
    for (const QString &id : itemIds) {
        if (rs.Execute(QStringLiteral("update tp_detail as a , receipt as b  set a.receipt=%1, a.state=b.date "
                                      "where a.id=%2 and b.id=%1")
                           .arg(receipt, SqlQuote(id))))
            AnnounceChargeChange(busSend, NET_CHARGE_PLAN_ITEM_CHANGED, TwoIds(id, planId));
    }
    if (rs.Query(QStringLiteral("select count(id) as a,count(receipt) as b from tp_detail where tplan=%1")
                     .arg(SqlQuote(planId)))
        <= 0)
        return currentState;
    const int state = PlanStateFor(rs.Field("a").toInt(), rs.Field("b").toInt(), currentState);
    if (state == currentState)
        return state;
    if (!rs.Execute(QStringLiteral("update treat_plan set state=%1 where id=%2").arg(state).arg(SqlQuote(planId))))
        return currentState;
    AnnounceChargeChange(busSend, NET_CHARGE_PLAN_STATE_CHANGED, TwoIds(planId, patientId));
    return state;
}

namespace {

QString InCondition(const char *column, const QStringList &ids)
{
    if (ids.isEmpty())
        return {};
    return QStringLiteral(" and a.%1 IN(%2)").arg(QLatin1String(column), SqlQuoteList(ids));
}

} // namespace

QList<TrackRow> TrackPlans(PFN_BUS_SEND busSend, const TrackQuery &query)
{
    QList<TrackRow> rows;
    CRecordsetLease rs(busSend);
    if (!rs)
        return rows;
    QString conditions;
    if (!query.name.isEmpty())
        conditions += QStringLiteral(" and a.name like BINARY %1").arg(SqlQuote(QLatin1Char('%') + query.name + QLatin1Char('%')));
    conditions += InCondition("doctor", query.doctors) + InCondition("counselor", query.counsellors);
    if (!query.type.isEmpty())
        conditions += QStringLiteral(" and a.type=%1").arg(SqlQuote(query.type));
    if (query.state >= 0)
        conditions += QStringLiteral(" and a.state=%1").arg(query.state);
    const QString sql = QStringLiteral("select a.*, b.standard from treat_plan as a, tp_detail as b where a.id=b.tplan%1"
                                       " and a.date >=%2 and a.date <=%3 order by a.date, a.id")
                            .arg(conditions, SqlQuote(query.from), SqlQuote(query.to));
    if (rs.Query(sql) <= 0)
        return rows;
    TrackRow row;
    bool qualifies = false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString id = rs.Field("id");
        if (id != row.plan) {
            if (qualifies)
                rows << row;
            row = TrackRow{id, rs.Field("name"), rs.Field("patient"), rs.Field("doctor"), rs.Field("counselor"),
                           rs.Field("date"), QString()};
            qualifies = query.items.isEmpty();
        }
        const QString standard = rs.Field("standard");
        row.details += standard + QLatin1Char(';');
        if (!qualifies && query.items.contains(standard))
            qualifies = true;
    }
    if (qualifies)
        rows << row;
    return rows;
}

QString PatientText(PFN_BUS_SEND busSend, int message, const QString &patientId)
{
    const QByteArray id = patientId.toUtf8();
    QString text;
    busSend(message, reinterpret_cast<intptr_t>(id.constData()), reinterpret_cast<intptr_t>(&text));
    return text;
}

} // namespace PlanQueries
