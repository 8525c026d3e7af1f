// Treatment plans and their items in the database.
#include "planqueries.h"

#include "chargeevents.h"
#include "chargenotices.h"
#include "namedlock.h"
#include "tpdetailrecord.h"
#include "treatplanrecord.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <algorithm>
#include <optional>

namespace PlanQueries {

namespace {

// These numbers are stored in treat_plan.state and are the ones the tracking tab offers as
// conditions, so they can't be renumbered freely.
enum PlanStateValue { kNoneCharged = 0, kSomeCharged = 1, kAllCharged = 2 };

// The current row as a record that outlives the recordset.
template <class Record>
Record *Detached(IDbRecordset *rs)
{
    // CopyRow must come while the recordset is still attached. The pointer is cleared afterwards
    // because the lease ends with the calling function, while the record lives on with its owner.
    auto *record = new Record(rs);
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

// Both the editor's loading and the check in LockAsLoaded read rows through here, so equal rows
// give equal items. A field added to PlanItem has to be added here and in SameItem, or a change to
// it at another desk goes unnoticed.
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

// The columns the editor writes; never the charge date (state) or receipt.
void SetEdited(CTpDetailRecord &record, const PlanItem &item, const QString &planId)
{
    // The id is left out as well: AddItem sets it before calling this, and a changed item keeps
    // the one it was locked by.
    record.SetStandard(item.standard);
    record.SetAlias(item.alias);
    record.SetCateid(item.cateid);
    record.SetFinance(item.finance);
    record.SetUnit(item.unit);
    record.SetPrice(item.price);
    record.SetQuantity(item.quantity);
    record.SetSum(item.sum);
    record.SetTooth(item.tooth);
    record.SetFinance2(item.finance2);
    record.SetStdid(item.stdid);
    record.SetDate(item.date);
    record.SetTplan(planId);
    record.SetCode(item.code);
}

// The prices are compared exactly, without a tolerance. That works because both sides are meant to
// be values ItemOf read from the table, not results of a calculation.
bool SameItem(const PlanItem &a, const PlanItem &b)
{
    return a.id == b.id && a.stdid == b.stdid && a.standard == b.standard && a.alias == b.alias
           && a.cateid == b.cateid && a.finance == b.finance && a.finance2 == b.finance2 && a.unit == b.unit
           && a.tooth == b.tooth && a.date == b.date && a.state == b.state && a.receipt == b.receipt
           && a.price == b.price && a.sum == b.sum && a.quantity == b.quantity && a.code == b.code;
}

// Builds the data of notices that name two records. The order depends on the notice: plan then
// patient for a plan, item then plan for a changed item.
QByteArray TwoIds(const QString &first, const QString &second)
{
    return ChargeNotices::Field(first, NET_ID_FIELD_SIZE) + second.toUtf8();
}

} // namespace

// With 3 items, 0 charged gives kNoneCharged, 2 give kSomeCharged and 3 give kAllCharged. A plan
// without items has nothing to judge by and keeps the state it had.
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
    // No connection, a failed query and a patient without plans all end in the same empty list;
    // the caller can't tell them apart.
    if (rs.Query(sql) > 0) {
        for (; !rs->IsEOF(); rs->MoveNext())
            plans << Detached<CTreatPlanRecord>(rs.Get());
    }
    return plans;
}

// nullptr also stands for a missing connection or a failed query, so it doesn't prove that the
// plan is gone.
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
    // Items are appended: whatever the caller's list already holds stays in front.
    if (rs.Query(QStringLiteral("select * from tp_detail where tplan = %1 order by code").arg(SqlQuote(planId))) > 0) {
        // One record over the recordset serves all rows. MoveNext changes what its getters read,
        // and ItemOf copies the values out before the next step.
        CTpDetailRecord row(rs.Get());
        for (; !rs->IsEOF(); rs->MoveNext())
            items->push_back(ItemOf(row));
    }
    return true;
}

// On false the caller's item is left untouched.
bool LoadItem(PFN_BUS_SEND busSend, const QString &itemId, PlanItem *item)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from tp_detail where id=%1").arg(SqlQuote(itemId))) <= 0)
        return false;
    CTpDetailRecord row(rs.Get());
    *item = ItemOf(row);
    return true;
}

namespace {

// A change waiting to be announced: the notice's code and its data, already encoded.
struct Notice {
    uint16_t code;
    QByteArray data;
};

// One editor save on one connection; its records wait for the commit.
class PlanSave {
public:
    PlanSave(IDbRecordset *rs, PFN_BUS_SEND busSend)
        : m_rs(rs)
        , m_busSend(busSend)
    {
    }

    // The order is patient, workers, name check, plan row, changed items, removals. Any result but
    // Saved leaves at once and is meant to undo the whole transaction, so no step cleans up after
    // an earlier one.
    SaveResult Run(CTreatPlanRecord &plan, bool isNew, QList<PlanItem> &changed, const QList<PlanItem> &loaded,
                   const QStringList &removals)
    {
        // His row shared until the commit, before the plan's: a deletion waits for this save or refuses it.
        if (const auto refused = RefusalOf(LockPatientForSave(m_rs, plan.GetPatient()), SaveResult::PatientGone, SaveResult::Failed))
            return *refused;
        // Then the workers it names anew, in id order, as a replacement moving them locks them.
        if (const auto refused = RefusalOf(LockWrittenWorkersForSave(m_rs, plan, CTreatPlanRecord::WorkerColumns()),
                                           SaveResult::WorkerGone, SaveResult::Failed))
            return *refused;
        // Names are compared in the form the record writers store them.
        if (Recordset::Query(m_rs, QStringLiteral("select id from treat_plan where name=%1 and id <>%2 and patient=%3")
                                       .arg(SqlQuote(CTableRecord::StoredForm(plan.GetName())), SqlQuote(plan.GetId()),
                                            SqlQuote(plan.GetPatient())))
            > 0)
            return SaveResult::DuplicateName;
        // A failed read is the server's trouble, an empty one a plan deleted elsewhere.
        const int held = isNew ? 1
                               : Recordset::Query(m_rs, QStringLiteral("select id from treat_plan where id=%1 FOR UPDATE")
                                                            .arg(SqlQuote(plan.GetId())));
        // A new plan has no row to lock, so held is simply set to 1 for it.
        if (held <= 0)
            return held < 0 ? SaveResult::Failed : SaveResult::ChangedElsewhere;
        // The plan belongs to the caller and borrows the recordset for this one write. It is
        // detached before the result is looked at, so a refused write doesn't leave it pointing at
        // a lease that is about to end.
        plan.m_pRecordset = m_rs;
        const CTableRecord::WriteResult written = plan.Write(isNew);
        plan.m_pRecordset = nullptr;
        if (written != CTableRecord::WriteResult::Done)
            return written == CTableRecord::WriteResult::ChangedElsewhere ? SaveResult::ChangedElsewhere
                                                                          : SaveResult::Failed;
        const QString planId = plan.GetId();
        // An empty id marks an item not stored yet. The loop takes references because AddItem
        // writes the new id into the caller's list.
        for (PlanItem &item : changed) {
            const SaveResult result = item.id.isEmpty() ? AddItem(item, planId) : ChangeItem(item, loaded, planId);
            if (result != SaveResult::Saved)
                return result;
        }
        // Removed items pass the same check as changed ones, so an item charged at another desk in
        // the meantime stops the save instead of being deleted.
        for (const QString &id : removals) {
            CTpDetailRecord row(m_rs);
            const SaveResult locked = LockAsLoaded(row, id, loaded);
            if (locked != SaveResult::Saved)
                return locked;
            if (row.Delete() != CTableRecord::WriteResult::Done)
                return SaveResult::Failed;
            m_notices.push_back({NET_CHARGE_PLAN_ITEM_DELETED, id.toUtf8()});
        }
        // Queued last, so the notices of the items go out before that of their plan.
        m_notices.push_back({isNew ? NET_CHARGE_PLAN_ADDED : NET_CHARGE_PLAN_CHANGED, TwoIds(planId, plan.GetPatient())});
        return SaveResult::Saved;
    }

    // To be called only once the transaction is committed; before that, other desks would hear of
    // rows they can't read yet.
    void Announce() const
    {
        for (const Notice &notice : m_notices)
            AnnounceChargeChange(m_busSend, notice.code, notice.data);
    }

private:
    SaveResult AddItem(PlanItem &item, const QString &planId)
    {
        // The id has to exist before the insert, and it lands in the caller's item, so after a
        // successful save the editor can treat the item as a stored one.
        BusSend<PM_DB_NEW_ID>(m_busSend, 0, &item.id);
        CTpDetailRecord record(m_rs);
        record.SetId(item.id);
        SetEdited(record, item, planId);
        if (!record.Insert())
            return SaveResult::Failed;
        m_notices.push_back({NET_CHARGE_PLAN_ITEM_ADDED, item.id.toUtf8()});
        return SaveResult::Saved;
    }

    SaveResult ChangeItem(const PlanItem &item, const QList<PlanItem> &loaded, const QString &planId)
    {
        CTpDetailRecord row(m_rs);
        const SaveResult locked = LockAsLoaded(row, item.id, loaded);
        if (locked != SaveResult::Saved)
            return locked;
        // LockAsLoaded has already copied the stored row into the record, so the edits are laid
        // over the current values and the charge columns stay as they are.
        SetEdited(row, item, planId);
        const CTableRecord::WriteResult written = row.Update();
        if (written != CTableRecord::WriteResult::Done)
            return written == CTableRecord::WriteResult::ChangedElsewhere ? SaveResult::ChangedElsewhere
                                                                          : SaveResult::Failed;
        m_notices.push_back({NET_CHARGE_PLAN_ITEM_CHANGED, TwoIds(item.id, planId)});
        return SaveResult::Saved;
    }

    // The item's row under lock, still as the editor read it and uncharged.
    SaveResult LockAsLoaded(CTpDetailRecord &row, const QString &id, const QList<PlanItem> &loaded)
    {
        // FOR UPDATE keeps the row locked to the end of the transaction, so what is checked here
        // still holds when the caller updates or deletes it.
        const int held = Recordset::Query(m_rs, QStringLiteral("select * from tp_detail where id=%1 FOR UPDATE").arg(SqlQuote(id)));
        if (held <= 0)
            return held < 0 ? SaveResult::Failed : SaveResult::ChangedElsewhere;
        row.CopyRow();
        const PlanItem stored = ItemOf(row);
        const auto read = std::find_if(loaded.cbegin(), loaded.cend(), [&id](const PlanItem &item) { return item.id == id; });
        // Refuses an id the editor never loaded, a row that differs in any field, and a charged
        // item. The receipt is tested separately because an item already charged when it was
        // loaded would match its row and pass SameItem.
        if (read == loaded.cend() || !SameItem(stored, *read) || !stored.receipt.isEmpty())
            return SaveResult::ChangedElsewhere;
        return SaveResult::Saved;
    }

    IDbRecordset *m_rs;
    PFN_BUS_SEND m_busSend;
    // Filled as the steps succeed and sent by Announce in the same order.
    QList<Notice> m_notices;
};

} // namespace

SaveResult SavePlan(PFN_BUS_SEND busSend, CTreatPlanRecord &plan, bool isNew, QList<PlanItem> &changed,
                    const QList<PlanItem> &loaded, const QStringList &removals)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return SaveResult::NoConnection;
    // One save of the patient's plans at a time: the name check holds until the commit.
    CNamedLock patientPlans(rs.Get(), QStringLiteral("CONCAT('q8_plan_', MD5(CONCAT(DATABASE(), '/', %1)))")
                                          .arg(SqlQuote(plan.GetPatient())));
    // The lock's name is built from database and patient, so saves for different patients don't
    // wait for each other. The hash keeps it at 40 characters, 8 of prefix and 32 of MD5, whatever
    // the id's length.
    if (!patientPlans.Acquire())
        return SaveResult::Failed;
    // A refused save leaves the plan and items as given: no new ids, nothing taken as stored.
    std::optional<PlanSave> save;
    const SaveResult result = CTransactionGuard::RunForFrom(rs.Get(), SaveResult::Saved, SaveResult::Failed, [&] {
        // Each run of the body starts with a new PlanSave, so notices queued by an abandoned run
        // can't be announced.
        save.emplace(rs.Get(), busSend);
        return save->Run(plan, isNew, changed, loaded, removals);
    }, plan, changed);
    // Released only after the transaction has ended. Earlier, another desk could check the same
    // name before this plan became visible to it.
    patientPlans.Release();
    if (result != SaveResult::Saved)
        return result;
    save->Announce();
    return SaveResult::Saved;
}

bool RecomputePlanState(IDbRecordset *rs, const QString &planId, bool *changed)
{
    *changed = false;
    const QString id = SqlQuote(planId);
    // The lock makes reading the state, counting and writing one step as far as other transactions
    // are concerned.
    const int held = Recordset::Query(rs, QStringLiteral("select state from treat_plan where id=%1 FOR UPDATE").arg(id));
    if (held <= 0)
        return held == 0;   // a plan deleted meanwhile has no state to keep
    // Taken out now because the next query replaces the result on the same recordset.
    const int state = Recordset::Field(rs, "state").toInt();
    // A count without grouping returns one row even for a plan without items, so no row here means
    // the query failed.
    if (Recordset::Query(rs, QStringLiteral("select count(id) as a,count(receipt) as b from tp_detail where tplan=%1").arg(id)) <= 0)
        return false;
    const int newState = PlanStateFor(Recordset::Field(rs, "a").toInt(), Recordset::Field(rs, "b").toInt(), state);
    // With the state unchanged nothing is written and *changed stays false, so AnnounceLinked
    // sends no state notice.
    if (newState == state)
        return true;
    if (!Recordset::Execute(rs, QStringLiteral("update treat_plan set state=%1 where id=%2").arg(newState).arg(id)))
        return false;
    *changed = true;
    return true;
}

LinkResult LinkItemsToReceipt(IDbRecordset *rs, const QString &planId, const QString &receiptId,
                              const QStringList &itemIds, LinkedPlan *linked)
{
    *linked = LinkedPlan{planId, QString(), itemIds, false};
    // A receipt that charges no plan items is a success; the plan isn't locked and its patient
    // stays empty.
    if (itemIds.isEmpty())
        return LinkResult::Linked;
    const int held = Recordset::Query(rs, QStringLiteral("select patient from treat_plan where id=%1 FOR UPDATE").arg(SqlQuote(planId)));
    if (held <= 0)
        return held < 0 ? LinkResult::Failed : LinkResult::ChangedElsewhere;
    // Kept for AnnounceLinked, and read before the next query replaces the result.
    linked->patient = Recordset::Field(rs, "patient");
    const QString ids = SqlQuoteList(itemIds);
    // The items are locked before they are judged, so no other receipt can take them between this
    // check and the update.
    const int found = Recordset::Query(rs, QStringLiteral("select id, receipt from tp_detail where tplan=%1 and id IN(%2) FOR UPDATE")
                                               .arg(SqlQuote(planId), ids));
    if (found < 0)
        return LinkResult::Failed;
    int free = 0;
    for (int row = 0; row < found; ++row, rs->MoveNext()) {
        if (Recordset::Field(rs, "receipt").isEmpty())
            ++free;
    }
    // For 3 wanted items, 3 found with one already on a receipt give free 2, so AlreadyCharged. If
    // 2 are found and both are free, the next test gives ChangedElsewhere. An id listed twice is
    // found once and ends there too.
    if (free < found)
        return LinkResult::AlreadyCharged;
    if (found < int(itemIds.size()))
        return LinkResult::ChangedElsewhere;
    // Joining the receipt's own row lets its date be copied into the item's state, the charge
    // date, in the same statement that sets the receipt.
    if (!Recordset::Execute(rs, QStringLiteral("update tp_detail as a, receipt as b set a.receipt=%1, a.state=b.date "
                                               "where a.tplan=%2 and a.id IN(%3) and (a.receipt is null or a.receipt='') and b.id=%1")
                                    .arg(SqlQuote(receiptId), SqlQuote(planId), ids)))
        return LinkResult::Failed;
    // Every linked row goes from no receipt to this one and so counts as affected. A smaller
    // number means some item wasn't linked, and the caller must not commit.
    if (int(rs->GetAffectedRows()) != found)
        return LinkResult::AlreadyCharged;
    // The state is worked out after the update and in the same transaction, so the counts include
    // the items just linked.
    return RecomputePlanState(rs, planId, &linked->stateChanged) ? LinkResult::Linked : LinkResult::Failed;
}

void AnnounceLinked(PFN_BUS_SEND busSend, const LinkedPlan &linked)
{
    // These go out even when the plan's state stayed the same, since the items themselves now
    // carry a receipt.
    for (const QString &id : linked.items)
        AnnounceChargeChange(busSend, NET_CHARGE_PLAN_ITEM_CHANGED, TwoIds(id, linked.plan));
    if (linked.stateChanged)
        AnnounceChargeChange(busSend, NET_CHARGE_PLAN_STATE_CHANGED, TwoIds(linked.plan, linked.patient));
}

namespace {

// Gives no text for an empty list, because IN() without values isn't valid SQL. The column goes
// into the statement unquoted, so it must be a fixed name from the code.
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
    // BINARY compares byte by byte, so upper and lower case count as different.
    if (!query.name.isEmpty())
        conditions += QStringLiteral(" and a.name like BINARY %1").arg(SqlQuote(QLatin1Char('%') + query.name + QLatin1Char('%')));
    conditions += InCondition("doctor", query.doctors) + InCondition("counselor", query.counsellors);
    if (!query.type.isEmpty())
        conditions += QStringLiteral(" and a.type=%1").arg(SqlQuote(query.type));
    // 0 is a real condition, a plan with nothing charged, so only a negative state switches the
    // test off.
    if (query.state >= 0)
        conditions += QStringLiteral(" and a.state=%1").arg(query.state);
    // The join gives one row per item, so a plan without items isn't found. Sorting by id after
    // date keeps a plan's rows together when two plans share a day, which the loop below needs.
    // All texts go in through a single arg call: a name search for "2a" puts "%2a%" into
    // conditions, and a chained arg would take its %2 for a placeholder.
    const QString sql = QStringLiteral("select a.*, b.standard from treat_plan as a, tp_detail as b where a.id=b.tplan%1"
                                       " and a.date >=%2 and a.date <=%3 order by a.date, a.id")
                            .arg(conditions, SqlQuote(query.from), SqlQuote(query.to));
    if (rs.Query(sql) <= 0)
        return rows;
    // The empty row with qualifies false stands for no plan yet, so the first change of id adds
    // nothing to the result.
    TrackRow row;
    bool qualifies = false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        const QString id = rs.Field("id");
        if (id != row.plan) {
            if (qualifies)
                rows << row;
            row = TrackRow{id, rs.Field("name"), rs.Field("patient"), rs.Field("doctor"), rs.Field("counselor"),
                           rs.Field("date"), QString()};
            // Without an item condition every plan counts from its first row; otherwise it has to
            // wait for a matching item.
            qualifies = query.items.isEmpty();
        }
        const QString standard = rs.Field("standard");
        // All item names are gathered, not just the wanted ones: a plan with A, B and C, searched
        // for B, shows "A;B;C;". That is why the item condition is tested here and not in the SQL,
        // which would drop A and C.
        row.details += standard + QLatin1Char(';');
        if (!qualifies && query.items.contains(standard))
            qualifies = true;
    }
    // The last plan has no following row to push it into the list.
    if (qualifies)
        rows << row;
    return rows;
}

QString PatientText(PFN_BUS_SEND busSend, int message, const QString &patientId)
{
    // The bytes are held in a local because the message carries only their address, which has to
    // stay valid until busSend returns. If the receiver writes nothing, the text stays empty.
    const QByteArray id = patientId.toUtf8();
    QString text;
    busSend(message, reinterpret_cast<intptr_t>(id.constData()), reinterpret_cast<intptr_t>(&text));
    return text;
}

} // namespace PlanQueries
