// Rows of the phrase and template caches as the maintenance forms store and
// drop them.
#pragma once

#include "tablerecord.h"
#include "treatmentbus.h"

#include "messagebox.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "systemtexts.h"

#include <QList>

#include <functional>
#include <memory>

// Rows leaving a cache are kept, not destroyed: a modeless entry dialog or
// phrase window may still point at them. They go when the module unloads.
void RetireCachedRow(CTableRecord *row);

// Inserts (row null) or updates a form's copy; only once the table has it,
// the copy joins the cache or the cached row takes its values. A new row
// gets its code from nextCode. False after a refusal (with the message) or
// without a connection.
template <typename Row>
bool StoreCachedRow(std::unique_ptr<Row> &copy, Row *&row, QList<Row *> &cache, const std::function<int()> &nextCode)
{
    const bool isNew = row == nullptr;
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    if (isNew)
        copy->SetCode(nextCode());
    copy->m_pRecordset = rs.Get();
    const CTableRecord::WriteResult saved = copy->Write(isNew);
    copy->m_pRecordset = nullptr;
    if (saved != CTableRecord::WriteResult::Done) {
        ShowMessageBox(QString::fromUtf8(saved == CTableRecord::WriteResult::ChangedElsewhere
                                             ? SystemText::kChangedElsewhere
                                             : SystemText::kOperationFailed),
                       QString());
        return false;
    }
    // The cache holds what the table now holds.
    for (QString &value : *copy->GetValueMap())
        value = CTableRecord::StoredForm(value);
    if (isNew) {
        row = copy.release();
        cache.append(row);
    } else {
        *row->GetValueMap() = *copy->GetValueMap();
    }
    return true;
}

// Swaps the codes of two cached rows of one list, in the table (both or
// neither) and then in the cache, where they also swap places.
template <typename Row>
bool SwapCachedCodes(const QString &table, QList<Row *> &cache, Row *a, Row *b)
{
    CRecordsetLease rs(TreatmentBus());
    const QString sql = QStringLiteral("update %1 set code=%2 where id=%3");
    if (!rs
        || !CTransactionGuard::RunAll(rs.Get(), {sql.arg(table).arg(b->GetCode()).arg(SqlQuote(a->GetId())),
                                                 sql.arg(table).arg(a->GetCode()).arg(SqlQuote(b->GetId()))}))
        return false;
    const int code = a->GetCode();
    a->SetCode(b->GetCode());
    b->SetCode(code);
    const qsizetype ia = cache.indexOf(a);
    const qsizetype ib = cache.indexOf(b);
    if (ia >= 0 && ib >= 0)
        cache.swapItemsAt(ia, ib);
    return true;
}

// Deletes a cached row from its table; only then it leaves the cache (kept
// alive, see RetireCachedRow). With a message on failure when asked.
template <typename Row>
bool DeleteCachedRow(Row *row, QList<Row *> &cache, bool tellFailure)
{
    CRecordsetLease rs(TreatmentBus());
    if (!rs)
        return false;
    row->m_pRecordset = rs.Get();
    // A row another desk deleted already leaves the cache as well.
    const bool deleted = row->Delete() != CTableRecord::WriteResult::Failed;
    row->m_pRecordset = nullptr;
    if (!deleted) {
        if (tellFailure)
            ShowMessageBox(QString::fromUtf8(SystemText::kOperationFailed),
                           QString());
        return false;
    }
    cache.removeOne(row);
    RetireCachedRow(row);
    return true;
}
