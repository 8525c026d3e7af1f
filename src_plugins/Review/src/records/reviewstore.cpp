// See reviewstore.h.
#include "reviewstore.h"

#include "logline.h"
#include "namedlock.h"
#include "patientlock.h"
#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace ReviewStore {

namespace {

// The staff columns a worker's replacement moves.
const QStringList kReviewStaffColumns{QStringLiteral("doctor"), QStringLiteral("reviewer")};

Revisits Select(PFN_BUS_SEND busSend, const QString &condition, bool withOtherBranches, const QString &order = QString())
{
    Revisits revisits;
    CRecordsetLease rs(busSend);
    if (!rs)
        return revisits;
    QString sql = QStringLiteral("select * from review where ") + condition;
    if (!withOtherBranches)
        sql += QStringLiteral(" and section=''");
    sql += order;
    const int found = rs.Query(sql);
    for (int i = 0; i < found; ++i) {
        auto record = std::make_shared<CReviewRecord>(rs.Get());
        record->CopyRow();
        record->m_pRecordset = nullptr;
        revisits.append(record);
        rs->MoveNext();
    }
    return revisits;
}

// Automatic revisits are planned one desk at a time, so a source and rule
// looked for and then written cannot be written by another desk between.
class CRevisitPlanLock : public CNamedLock {
public:
    explicit CRevisitPlanLock(IDbRecordset *recordset)
        : CNamedLock(recordset, QStringLiteral("CONCAT('q8_review_plan_', DATABASE())"))
    {
    }
};

// A revisit no user asked for follows its staff's replacement: a doctor
// whose rows are being moved to another is planned on the one who takes
// them, and the staff rows are shared until the commit, so a replacement
// either waits for the plan (and moves it) or came first.
bool OnStayingStaff(IDbRecordset *rs, CReviewRecord &revisit)
{
    QStringList workers;
    for (const QString &column : kReviewStaffColumns) {
        const QString worker = revisit.GetValue(column);
        if (worker.size() > 1 && !workers.contains(worker))
            workers << worker;
    }
    workers.sort();
    for (const QString &worker : std::as_const(workers)) {
        QString staying = worker;
        if (LockWorkerOrSuccessor(rs, staying) != SubjectLock::Held)
            return false;
        for (const QString &column : kReviewStaffColumns) {
            if (staying != worker && revisit.GetValue(column) == worker)
                revisit.SetValue(column, staying);
        }
    }
    return true;
}

Planned PlanLocked(PFN_BUS_SEND busSend, IDbRecordset *rs, const QString &sourceId, const QString &ruleId, bool replan,
                   CReviewRecord &revisit, const std::function<void(CReviewRecord &)> &fill)
{
    const int found = Recordset::Query(rs, QStringLiteral("select * from review where treatment_id=%1 and revname=%2 limit 1")
                                               .arg(SqlQuote(sourceId), SqlQuote(ruleId)));
    if (found < 0)
        return Planned::Failed;
    const bool isNew = found == 0;
    if (!isNew && !replan)
        return Planned::Kept;
    if (isNew) {
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        if (id.isEmpty())
            return Planned::Failed;
        revisit.Clear();
        revisit.SetId(id);
    } else {
        revisit.m_pRecordset = rs;
        revisit.CopyRow();
        // A revisit already made keeps its grade and notes; only an open one is planned again.
        if (!revisit.IsOpen()) {
            revisit.m_pRecordset = nullptr;
            return Planned::Kept;
        }
    }
    revisit.m_pRecordset = nullptr;
    fill(revisit);
    // His row shared until the commit: a deletion waits for this plan or refuses it.
    if (const auto refused = RefusalOf(LockPatientForSave(rs, revisit.GetPatient()), Planned::Refused, Planned::Failed))
        return *refused;
    if (!OnStayingStaff(rs, revisit))
        return Planned::Failed;
    revisit.m_pRecordset = rs;
    const CTableRecord::WriteResult written = revisit.Write(isNew);
    revisit.m_pRecordset = nullptr;
    if (written != CTableRecord::WriteResult::Done)
        return Planned::Failed;
    return isNew ? Planned::Inserted : Planned::Updated;
}

} // namespace

Planned Plan(PFN_BUS_SEND busSend, const QString &sourceId, const QString &ruleId, bool replan, CReviewRecord &revisit,
             const std::function<void(CReviewRecord &)> &fill, const std::function<QString(CReviewRecord &)> &note)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Planned::Failed;
    CRevisitPlanLock lock(rs.Get());
    if (!lock.Acquire())
        return Planned::Failed;
    // A second run after a deadlock looks for the stored revisit again.
    Planned planned = Planned::Failed;
    const bool written = CTransactionGuard::RunForFrom<bool>(rs.Get(), true, false, [&] {
        planned = PlanLocked(busSend, rs.Get(), sourceId, ruleId, replan, revisit, fill);
        if (planned != Planned::Inserted && planned != Planned::Updated)
            return planned == Planned::Kept;
        const bool isNew = planned == Planned::Inserted;
        return WriteLogLine(busSend, rs.Get(), isNew ? "新增" : "修改", "回访", revisit.GetId(), note(revisit),
                            isNew ? NET_REVIEW_ADDED : NET_REVIEW_CHANGED);
    }, revisit);
    if (written)
        return planned;
    return planned == Planned::Refused ? Planned::Refused : Planned::Failed;
}

bool Load(PFN_BUS_SEND busSend, const QString &id, CReviewRecord &record)
{
    CRecordsetLease rs(busSend);
    if (!rs || rs.Query(QStringLiteral("select * from review where id=%1").arg(SqlQuote(id))) <= 0)
        return false;
    record.m_pRecordset = rs.Get();
    record.CopyRow();
    record.m_pRecordset = nullptr;
    return true;
}

CTableRecord::WriteResult Write(PFN_BUS_SEND busSend, CReviewRecord &record, bool isNew, const QString &note,
                                const char *&refusal)
{
    refusal = nullptr;
    CRecordsetLease rs(busSend);
    if (!rs)
        return CTableRecord::WriteResult::Failed;
    if (isNew) {
        QString id;
        BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
        if (id.isEmpty())
            return CTableRecord::WriteResult::Failed;
        record.SetId(id);
    }
    // A second run after a deadlock starts from the dialog's values again,
    // and a refused save leaves them so: the next save writes them again.
    return CTransactionGuard::RunForFrom<CTableRecord::WriteResult>(
        rs.Get(), CTableRecord::WriteResult::Done, CTableRecord::WriteResult::Failed, [&] {
            // His row and the staff's it writes shared until the commit: a
            // deletion or a replacement waits for this save or refuses it.
            bool failed = false;
            if (const char *refused = LockSubjectsForSave(rs.Get(), record.GetPatient(), record, kReviewStaffColumns, failed)) {
                refusal = failed ? nullptr : refused;
                return CTableRecord::WriteResult::Failed;
            }
            record.m_pRecordset = rs.Get();
            const CTableRecord::WriteResult result = record.Write(isNew);
            record.m_pRecordset = nullptr;
            if (result != CTableRecord::WriteResult::Done)
                return result;
            return WriteLogLine(busSend, rs.Get(), isNew ? "新增" : "修改", "回访", record.GetId(), note,
                                isNew ? NET_REVIEW_ADDED : NET_REVIEW_CHANGED)
                       ? result
                       : CTableRecord::WriteResult::Failed;
        }, record);
}

Revisits OfPatient(PFN_BUS_SEND busSend, const QString &patientId, bool withOtherBranches)
{
    // By id, the order the patient's list has always shown.
    return Select(busSend, QStringLiteral("patient=%1").arg(SqlQuote(patientId)), withOtherBranches,
                  QStringLiteral(" order by id"));
}

Revisits InDateRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, int stateFilter,
                     bool withOtherBranches)
{
    const QString state = stateFilter == 1   ? CReviewRecord::OpenCondition()
                          : stateFilter == 2 ? CReviewRecord::DoneCondition()
                                             : QStringLiteral("(1=1)");
    return Select(busSend,
                  QStringLiteral("review_date >=%1 and review_date <=%2 and %3").arg(SqlQuote(from), SqlQuote(to), state),
                  withOtherBranches);
}

Revisits ById(PFN_BUS_SEND busSend, const QString &id)
{
    return Select(busSend, QStringLiteral("id=%1").arg(SqlQuote(id)), true);
}

Revisits OfSource(PFN_BUS_SEND busSend, const QString &sourceId)
{
    return Select(busSend, QStringLiteral("treatment_id=%1").arg(SqlQuote(sourceId)), true);
}

Revisits OpenOn(PFN_BUS_SEND busSend, const QString &day)
{
    return Select(busSend, QStringLiteral("review_date=%1 and %2").arg(SqlQuote(day), CReviewRecord::OpenCondition()), true);
}

Revisits Unsatisfied(PFN_BUS_SEND busSend, const QString &from, const QString &to)
{
    return Select(busSend,
                  QStringLiteral("contentment=2 and review_date >=%1 and review_date <=%2 order by review_date")
                      .arg(SqlQuote(from), SqlQuote(to)),
                  true);
}

} // namespace ReviewStore
