// Statements of the term editor.
#include "termwrites.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "termrecord.h"
#include "transactionguard.h"

namespace TermWrites {

namespace {

QString CodeStatement(int code, const QString &id)
{
    return QStringLiteral("update term set code=%1 where id=").arg(code) + SqlQuote(id);
}

} // namespace

SaveResult Save(PFN_BUS_SEND busSend, bool isNew, TermRow *row)
{
    // The lease spans both the write and the reading back, so they share one recordset.
    CRecordsetLease lease(busSend);
    if (!lease)
        return SaveResult::NoConnection;
    CTermRecord record(lease.Get());
    record.SetId(row->id);
    if (isNew) {
        record.SetClass(row->classId);
        record.SetCode(row->code);
    } else {
        // The loaded texts must be set before MarkLoaded and the new ones after it; the difference
        // decides what is written. Class and code are not set here, so an edit leaves the term's
        // place alone.
        record.SetName(row->loadedName);
        record.SetSpell(row->loadedSpell);
        record.MarkLoaded();
    }
    record.SetName(row->name);
    record.SetSpell(row->spell);
    const CTableRecord::WriteResult saved = record.Write(isNew);
    // The recordset belongs to the lease, which still needs it below, so the record gives it up.
    record.m_pRecordset = nullptr;
    if (saved == CTableRecord::WriteResult::ChangedElsewhere)
        return SaveResult::ChangedElsewhere;
    if (saved != CTableRecord::WriteResult::Done)
        return SaveResult::Failed;
    // If reading back fails, the term still counts as saved and the row keeps the text as entered.
    if (lease.Query(QStringLiteral("select name,spell from term where id=") + SqlQuote(row->id)) > 0 && !lease->IsEOF()) {
        row->name = lease.Field("name");
        row->spell = lease.Field("spell");
    }
    return SaveResult::Saved;
}

bool Delete(PFN_BUS_SEND busSend, const QString &id)
{
    return CRecordsetLease::ExecuteOne(busSend, QStringLiteral("delete from term where id=") + SqlQuote(id));
}

bool SwapCodes(PFN_BUS_SEND busSend, const QString &idA, int codeA, const QString &idB, int codeB)
{
    CRecordsetLease lease(busSend);
    // The codes are crossed: with a at 1 and b at 2, a is written 2 and b is written 1. Without a
    // recordset nothing runs and the result is false.
    return lease && CTransactionGuard::RunAll(lease.Get(), {CodeStatement(codeB, idA), CodeStatement(codeA, idB)});
}

} // namespace TermWrites
