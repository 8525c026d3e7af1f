// SQL of the requisitions.
#include "requisitiondata.h"

#include "recordsetlease.h"
#include "requisitiondetailrecord.h"
#include "sqlquote.h"
#include "transactionguard.h"

namespace RequisitionData {

namespace {

// The id comes back through the out parameter. If the send leaves it untouched the result is
// empty, so Save() and WriteLines() test for that before they store anything.
QString NewId(PFN_BUS_SEND busSend)
{
    QString id;
    BusSend<PM_DB_NEW_ID>(busSend, 0, &id);
    return id;
}

// Every time of the last day compares below its date followed by "}".
QString DateRange(const QString &from, const QString &to)
{
    // The bound works by text order: '}' sorts after digits, space and colon, so the last day
    // followed by " 23:59:59" still matches. With the bare date as the bound, longer text of that
    // day would compare greater and drop out.
    return QStringLiteral("date >= %1 and date <= %2").arg(SqlQuote(from), SqlQuote(to + QLatin1Char('}')));
}

// Copies the current row into a plain struct, so the result outlasts MoveNext() and the end of the
// lease.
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

// The stored state, locked until the transaction ends; -1 when gone, -2 on failure.
int LockedState(CRecordsetLease &rs, const QString &id)
{
    // Needs an open transaction: the row lock then lasts from this check to the commit, and no
    // review can change the state between the check and the writes that rely on it.
    const int rows = rs.Query(QStringLiteral("select state from requisition where id=%1 for update").arg(SqlQuote(id)));
    if (rows < 0)
        return -2;
    if (rows == 0)
        return -1;
    return rs.Field("state").toInt();
}

// Inserts lines without an id, updates changed ones and deletes the removed ones. The first
// failure returns false, and Save() then leaves without committing.
bool WriteLines(CRecordsetLease &rs, PFN_BUS_SEND busSend, const QString &requisitionId, const QList<Line> &lines,
                const QStringList &removedLineIds)
{
    for (const Line &line : lines) {
        // A line without an item is never stored. A line with an id is written only when changed,
        // while one without an id is written whatever its changed flag says.
        if (line.itemId.isEmpty() || (!line.id.isEmpty() && !line.changed))
            continue;
        CRequisitionDetailRecord detail(rs.Get());
        detail.SetId(line.id.isEmpty() ? NewId(busSend) : line.id);
        if (detail.GetValue(QStringLiteral("id")).isEmpty())
            return false;
        detail.SetRequisition(requisitionId);
        detail.SetCodeid(line.itemId);
        detail.SetName(line.name);
        detail.SetSize(line.size);
        detail.SetUnit(line.unit);
        detail.SetQuantity(line.quantity);
        if (!(line.id.isEmpty() ? detail.Insert() : detail.Update()))
            return false;
    }
    for (const QString &lineId : removedLineIds) {
        if (!rs.Execute(QStringLiteral("delete from requisition_detail where id=%1").arg(SqlQuote(lineId))))
            return false;
    }
    return true;
}

} // namespace

// Every state other than new and approved, known or not, gets white.
QColor StateColour(int state)
{
    switch (state) {
    case kNew:
        return QColor(243, 240, 165);
    case kApproved:
        return QColor(250, 180, 250);
    default:
        return QColor(255, 255, 255);
    }
}

// Appends to lines without clearing it, so pass an empty list to get just this requisition's
// lines.
Read Load(PFN_BUS_SEND busSend, const QString &id, CRequisitionRecord &record, QList<Line> *lines)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Read::NoConnection;
    if (rs.Query(QStringLiteral("select * from requisition where id=%1").arg(SqlQuote(id))) <= 0)
        return Read::Missing;
    // The record borrows the recordset just for CopyRow(). The copy must come before the next
    // query, which reuses the same recordset, and the pointer is cleared because the caller's
    // record outlives the lease.
    record.m_pRecordset = rs.Get();
    record.CopyRow();
    record.m_pRecordset = nullptr;
    const int rows = rs.Query(QStringLiteral("select * from requisition_detail where requisition=%1").arg(SqlQuote(id)));
    for (int i = 0; i < rows; ++i, rs->MoveNext()) {
        CRequisitionDetailRecord detail(rs.Get());
        // The closing false marks the line unchanged, so a later Save() skips it until an edit
        // sets the flag.
        lines->append({detail.GetId(), detail.GetCodeid(), detail.GetName(), detail.GetSize(), detail.GetUnit(),
                       detail.GetQuantity(), false});
    }
    return Read::Found;
}

// An empty from drops the date limit, whatever to holds. The requisition is written only when the
// result is Found.
Read Find(PFN_BUS_SEND busSend, const QString &id, Requisition *requisition, const QString &from, const QString &to)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Read::NoConnection;
    QString sql = QStringLiteral("select * from requisition where id=%1").arg(SqlQuote(id));
    if (!from.isEmpty())
        sql += QStringLiteral(" and ") + DateRange(from, to);
    if (rs.Query(sql) <= 0)
        return Read::Missing;
    *requisition = ReadRow(rs.Get());
    return Read::Found;
}

// Takes the highest number and adds one: "000041" gives "000042", and with no numbers yet the
// maximum reads as 0 and gives "000001". The zero padding makes text order agree with numeric
// order through 999999.
QString NextNumber(IDbRecordset *recordset)
{
    int last = 0;
    // Inside a save's transaction the read holds back another workstation's
    // new requisition until this one is stored, so no number is given twice.
    if (Recordset::Query(recordset, QStringLiteral("select max(number) as max from requisition where section='' for update")) > 0)
        last = Recordset::Field(recordset, "max").toInt();
    return QString::asprintf("%06d", last + 1);
}

// A negative state means any state. The scope is a ready SQL condition joined on as it stands, so
// one that contains "or" needs its own brackets to keep the date and state limits in force.
bool List(PFN_BUS_SEND busSend, const QString &from, const QString &to, int state, const QString &scope,
          QList<Requisition> *requisitions)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return false;
    QString sql = QStringLiteral("select * from requisition where ") + DateRange(from, to);
    if (state >= 0)
        sql += QStringLiteral(" and state=%1").arg(state);
    if (!scope.trimmed().isEmpty())
        sql += QStringLiteral(" and ") + scope;
    sql += QStringLiteral(" order by date desc");
    const int rows = rs.Query(sql);
    for (int i = 0; i < rows; ++i, rs->MoveNext())
        requisitions->append(ReadRow(rs.Get()));
    return true;
}

// Works in one transaction: first the number or the state lock, then the lines, the header and the
// commit. An empty id in the record marks a new requisition.
Saved Save(PFN_BUS_SEND busSend, CRequisitionRecord &record, const QList<Line> &lines, const QStringList &removedLineIds)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::NoConnection;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return Saved::Failed;
    const bool isNew = record.GetId().isEmpty();
    QString id = record.GetId();
    QString number;
    if (isNew) {
        number = NextNumber(rs.Get());
        id = NewId(busSend);
        if (id.isEmpty())
            return Saved::Failed;
    } else {
        // The lock comes before any write, so a requisition that is gone or already reviewed is
        // turned away with nothing changed.
        const int state = LockedState(rs, id);
        if (state == -2)
            return Saved::Failed;
        if (state == -1)
            return Saved::Missing;
        if (state != kNew)
            return Saved::Reviewed;
    }
    if (!WriteLines(rs, busSend, id, lines, removedLineIds))
        return Saved::Failed;
    // A stored header keeps the state, reviewer and review time the database holds.
    CRequisitionRecord header(rs.Get());
    header.SetId(id);
    header.SetClaimant(record.GetClaimant());
    header.SetDate(record.GetDate());
    header.SetNote(record.GetNote());
    // The number is set on insert alone; an update leaves the stored one as it was given.
    if (isNew)
        header.SetNumber(number);
    // The short circuit commits only after the header was written.
    if (!(isNew ? header.Insert() : header.Update()) || !transaction.Commit())
        return Saved::Failed;
    // The caller's record learns its id and number only after the commit. After a failed save it
    // still has no id, so a second try is again treated as new.
    if (isNew) {
        record.SetId(id);
        record.SetNumber(number);
    }
    return Saved::Saved;
}

// The test for the new state sits in the update itself, so it needs no separate lock. Of two
// reviewers the first changes one row and gets Saved; the second matches none and gets Reviewed,
// as does an id that no longer exists.
Saved Review(PFN_BUS_SEND busSend, const QString &id, int state, const QString &checker, const QString &time)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Saved::NoConnection;
    // One arg() call fills all places in a single pass, so a "%4" inside the checker's name is not
    // taken for a placeholder.
    const QString sql = QStringLiteral("update requisition set state=%1, checker=%2, lastdate=%3 where id=%4 and state=%5")
                            .arg(QString::number(state), SqlQuote(checker), SqlQuote(time), SqlQuote(id),
                                 QString::number(kNew));
    if (!rs.Execute(sql))
        return Saved::Failed;
    return rs->GetAffectedRows() == 1 ? Saved::Saved : Saved::Reviewed;
}

// Follows the order of Save(): lock the state, refuse anything but a new requisition, then write
// and commit.
Deleted Delete(PFN_BUS_SEND busSend, const QString &id)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Deleted::NoConnection;
    CTransactionGuard transaction(rs.Get());
    if (!transaction.IsOpen())
        return Deleted::Failed;
    const int state = LockedState(rs, id);
    if (state == -2)
        return Deleted::Failed;
    if (state == -1)
        return Deleted::Missing;
    if (state != kNew)
        return Deleted::Reviewed;
    const QString quoted = SqlQuote(id);
    // Lines go before their header, and both within the transaction, so a failure between the two
    // statements is never committed as half a deletion.
    if (!rs.Execute(QStringLiteral("delete from requisition_detail where requisition=%1").arg(quoted))
        || !rs.Execute(QStringLiteral("delete from requisition where id=%1").arg(quoted)))
        return Deleted::Failed;
    return transaction.Commit() ? Deleted::Deleted : Deleted::Failed;
}

} // namespace RequisitionData
