// Statements of the phrase tree.
#include "phrasedata.h"

#include "recordsetlease.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "treatmentbus.h"
#include "treattermrecord.h"

namespace PhraseData {

// Lends the term a recordset for the length of the insert. The pointer is cleared again before the
// lease ends, because the term can live on in the cache.
bool InsertTerm(CTreatTermRecord &term)
{
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    term.m_pRecordset = rs.Get();
    const bool inserted = term.Insert();
    term.m_pRecordset = nullptr;
    return inserted;
}

bool RenameTerm(const QString &id, const QString &name)
{
    // The two-argument form of arg fills both markers in one pass, so a name that itself contains
    // %2 is stored as typed.
    return CRecordsetLease::ExecuteOne(
        TreatmentBus(), QStringLiteral("update treat_term set name=%1 where id=%2").arg(SqlQuote(name), SqlQuote(id)));
}

bool SetTermSpell(const QString &id, const QString &spell)
{
    return CRecordsetLease::ExecuteOne(
        TreatmentBus(), QStringLiteral("update treat_term set spell=%1 where id=%2").arg(SqlQuote(spell), SqlQuote(id)));
}

// Without a recordset the guard is not run and the result is false. The same id selects the
// category's own row, the terms below it and its templates.
bool DeleteCategory(const QString &id)
{
    const QString quoted = SqlQuote(id);
    CRecordsetLease rs(TreatmentBus());
    return rs
        && CTransactionGuard::RunAll(rs.Get(), {QStringLiteral("delete from treat_term where id=%1").arg(quoted),
                                                QStringLiteral("delete from treat_term where parent=%1").arg(quoted),
                                                QStringLiteral("delete from template where parent=%1").arg(quoted)});
}

} // namespace PhraseData
