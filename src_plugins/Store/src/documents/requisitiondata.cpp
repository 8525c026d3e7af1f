// SQL of the requisitions.
#include "requisitiondata.h"

#include "patientlock.h"
#include "recordsetlease.h"
#include "storesavelock.h"
#include "requisitiondetailrecord.h"
#include "sqlquote.h"
#include "transactionguard.h"

#include <optional>

namespace RequisitionData {

namespace {

using StoreDocument::DateRange;
using StoreDocument::NewId;

// Copies the current row into plain values, so the result stays usable after the recordset has
// moved on or been given back.
Requisition ReadRow(IDbRecordset *recordset)
{
    CRequisitionRecord row(recordset);
    Requisition r;
    r.id = row.GetId();
    r.number = row.GetNumber();
    r.claimant = row.GetClaimant();
    r.checker = row.GetChecker();
    r.date = row.GetDate();
    r.note = row.GetNote();
    r.lastdate = row.GetLastdate();
    r.section = row.GetSection();
    r.state = row.GetState();
    r.type = row.GetType();
    return r;
}

// Runs inside the transaction of Save, on its recordset; false makes the whole save fail, lines
// already written included.
bool WriteLines(CRecordsetLease &rs, PFN_BUS_SEND busSend, const QString &requisitionId, const QList<Line> &lines,
                const QStringList &removedLineIds)
{
    for (const Line &line : lines) {
        // A line without an item is skipped, and so is a stored one that was not edited. A line
        // with an empty id is inserted whatever its changed flag says.
        if (line.itemId.isEmpty() || (!line.id.isEmpty() && !line.changed))
            continue;
        CRequisitionDetailRecord detail(rs.Get());
        detail.SetId(line.id.isEmpty() ? NewId(busSend) : line.id);
        // NewId gives an empty id when none could be had; stopping here keeps a line without a key
        // out of the table.
        if (detail.GetValue(QStringLiteral("id")).isEmpty())
            return false;
        detail.SetRequisition(requisitionId);
        detail.SetCodeid(line.itemId);
        detail.SetName(line.name);
        detail.SetSize(line.size);
        detail.SetUnit(line.unit);
        detail.SetQuantity(line.quantity);
        // The flag picks the statement: true inserts a line that had no id, false updates the
        // stored one.
        if (detail.Write(line.id.isEmpty()) != CTableRecord::WriteResult::Done)
            return false;
    }
    for (const QString &lineId : removedLineIds) {
        if (!rs.Execute(QStringLiteral("delete from requisition_detail where id=%1").arg(SqlQuote(lineId))))
            return false;
    }
    return true;
}

} // namespace

// The record is detached once the header is read, so the same recordset can then serve the query
// for the lines. Lines are appended to what the list already holds, and each starts with changed
// false, so Save passes over it until it is edited.
Read Load(PFN_BUS_SEND busSend, const QString &id, CRequisitionRecord &record, QList<Line> *lines)
{
    CRecordsetLease rs(busSend);
    const Read read = StoreDocument::LoadRecord(rs, "requisition", id, record);
    if (read != Read::Found)
        return read;
    const int rows = rs.Query(QStringLiteral("select * from requisition_detail where requisition=%1").arg(SqlQuote(id)));
    for (int i = 0; i < rows; ++i, rs->MoveNext()) {
        CRequisitionDetailRecord detail(rs.Get());
        lines->append({detail.GetId(), detail.GetCodeid(), detail.GetName(), detail.GetSize(), detail.GetUnit(),
                       detail.GetQuantity(), false});
    }
    return Read::Found;
}

Read Find(PFN_BUS_SEND busSend, const QString &id, Requisition *requisition, const QString &from, const QString &to)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Read::NoConnection;
    QString sql = QStringLiteral("select * from requisition where id=%1").arg(SqlQuote(id));
    // The date condition depends on from alone; a to given without it has no effect.
    if (!from.isEmpty())
        sql += QStringLiteral(" and ") + DateRange(from, to);
    if (rs.Query(sql) <= 0)
        return Read::Missing;
    *requisition = ReadRow(rs.Get());
    return Read::Found;
}

bool List(PFN_BUS_SEND busSend, const QString &from, const QString &to, int state, const QString &scope,
          QList<Requisition> *requisitions)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    const int rows = rs.Query(StoreDocument::ListStatement("requisition", from, to, state, scope));
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        requisitions->append(ReadRow(rs.Get()));
    return true;
}

Saved Save(PFN_BUS_SEND busSend, CRequisitionRecord &record, const QList<Line> &lines, const QStringList &removedLineIds,
           const QString &logNote)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::NoConnection;
    const bool isNew = record.GetId().isEmpty();
    // A new one is numbered under the stock module's named lock, taken
    // before any row: two desks never read the same largest number.
    std::optional<CStoreSaveLock> numbering;
    // The lock is held by a local declared after the lease and outside the transaction, so it
    // outlasts the commit and is released before the recordset goes back. Moving it into the
    // lambda would free the number before other desks can see the new row.
    if (isNew && !numbering.emplace(rs.Get()).IsHeld())
        return Saved::Failed;
    // Kept outside the lambda because the values of the run that succeeded are needed after the
    // commit.
    QString id;
    QString number;
    // A second run after a deadlock starts again from the form's values.
    const Saved saved = CTransactionGuard::RunFor<Saved>(rs.Get(), Saved::Saved, Saved::Failed, [&] {
        // The claimant shared until the commit: a replacement waits for this
        // save or refuses it.
        if (const auto refused = RefusalOf(LockWorkersForSave(rs.Get(), {record.GetClaimant()}), Saved::WorkerGone,
                                           Saved::Failed))
            return *refused;
        // Set anew on each run, so an id made by a run that was rolled back is not taken for a
        // stored one.
        id = record.GetId();
        if (isNew) {
            number = StoreDocument::NextNumber(rs.Get(), "requisition");
            id = NewId(busSend);
            // A stored requisition has its row locked and its state checked before anything is
            // written; Missing, Reviewed or Failed goes back to the caller as it is.
            if (id.isEmpty())
                return Saved::Failed;
        } else if (const Saved stored = StoreDocument::LockedNewState(rs, "requisition", id); stored != Saved::Saved) {
            return stored;
        }
        // The lines go in before their header; as both share one transaction, neither is kept
        // without the other.
        if (!WriteLines(rs, busSend, id, lines, removedLineIds))
            return Saved::Failed;
        // A stored header keeps the state, reviewer and review time the database holds.
        CRequisitionRecord header(rs.Get());
        // Only the fields set here are meant to be written, so the header is built afresh instead
        // of passing on the caller's record, which may hold an outdated state.
        header.SetId(id);
        header.SetClaimant(record.GetClaimant());
        header.SetDate(record.GetDate());
        header.SetNote(record.GetNote());
        if (isNew)
            header.SetNumber(number);
        const StoreDocument::LogLine log{isNew ? "新增" : "修改", "申领单", logNote,
                                         isNew ? NET_STOCK_REQUISITION_ADDED : NET_STOCK_REQUISITION_CHANGED};
        if (header.Write(isNew) != CTableRecord::WriteResult::Done || !StoreDocument::WriteLog(busSend, rs.Get(), &log, id))
            return Saved::Failed;
        return Saved::Saved;
    });
    // The caller's record changes only after success. After a failed save it still has no id, so a
    // retry is again treated as new and draws a fresh number.
    if (saved == Saved::Saved && isNew) {
        record.SetId(id);
        record.SetNumber(number);
    }
    return saved;
}

// The check for kNew is part of the update itself. Approving with state 1 gives "update
// requisition set state=1, checker=..., lastdate=... where id=... and state in (0)", so of two
// reviewers deciding at once only the first changes the row and the second gets Reviewed. The
// checker is passed a second time as the worker to lock.
Saved Review(PFN_BUS_SEND busSend, const QString &id, int state, const QString &checker, const QString &time,
             const QString &logNote)
{
    const StoreDocument::LogLine log{"修改", "申领单", logNote, NET_STOCK_REQUISITION_CHANGED};
    return StoreDocument::ChangeState(busSend, "requisition", id, {kNew}, state,
                                      QStringLiteral("checker=%1, lastdate=%2").arg(SqlQuote(checker), SqlQuote(time)), &log,
                                      {checker});
}

Deleted Delete(PFN_BUS_SEND busSend, const QString &id, const QString &logNote)
{
    const StoreDocument::LogLine log{"删除", "申领单", logNote, NET_STOCK_REQUISITION_DELETED};
    // The second "requisition" is the column of requisition_detail that holds the header's id, not
    // the table.
    return StoreDocument::Delete(busSend, "requisition", "requisition_detail", "requisition", id, &log);
}

} // namespace RequisitionData
