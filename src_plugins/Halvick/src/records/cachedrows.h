// Rows of the phrase and template caches as the maintenance forms store and
// drop them.
#pragma once

#include "tablerecord.h"
#include "treatmentbus.h"

#include "messagebox.h"
#include "savewait.h"
#include "sqlquote.h"
#include "transactionguard.h"
#include "systemtexts.h"

#include <QList>

#include <functional>
#include <memory>

class QWidget;

// Rows leaving a cache are kept, not destroyed: a modeless entry dialog or
// phrase window may still point at them. They go when the module unloads.
void RetireCachedRow(CTableRecord *row);

// The cached row's values as loaded under the form's copy, so that the copy
// writes only what the form changed, on condition another desk left it.
template <typename Row>
void TakeLoadedValues(Row &copy, Row &row)
{
    const QMap<QString, QString> edited = *copy.GetValueMap();
    for (const TABLE_FIELD &field : row.GetFieldList())
        copy.SetStoredValue(field.name, (field.flags & FIELD_KEY) ? row.GetValue(field.name) : row.LoadedValue(field.name));
    for (auto it = edited.cbegin(); it != edited.cend(); ++it)
        copy.SetValue(it.key(), it.value());
}

// A cached row another desk changed takes the stored values; one it deleted
// leaves the cache (kept alive, see RetireCachedRow) and row becomes null.
template <typename Row>
void ReloadCachedRow(CRecordsetLease &rs, Row *&row, QList<Row *> &cache)
{
    const int found = rs.Query(QStringLiteral("select * from %1 where id=%2").arg(row->GetTableName(), SqlQuote(row->GetId())));
    if (found < 0)
        return;
    if (found > 0) {
        row->m_pRecordset = rs.Get();
        row->CopyRow();
        row->m_pRecordset = nullptr;
        return;
    }
    if (cache.removeOne(row))
        RetireCachedRow(row);
    row = nullptr;
}

// Inserts (row null) or updates a form's copy, waiting for the server off
// the interface thread while window stays painted; only once the table has
// it, the copy joins the cache or the cached row takes its values. A new row
// gets its code from nextCode. False after a failure, told by its cause; a
// row changed or deleted at another desk is told and reloaded (gone: row
// becomes null).
template <typename Row>
bool StoreCachedRow(QWidget *window, std::unique_ptr<Row> &copy, Row *&row, QList<Row *> &cache,
                    const std::function<int()> &nextCode)
{
    const bool isNew = row == nullptr;
    if (isNew)
        copy->SetCode(nextCode());
    else
        TakeLoadedValues(*copy, *row);
    CSaveWait wait(window, TreatmentBus(), copy.get());
    const CTableRecord::WriteResult saved = wait.RunWrite([&copy, isNew] {
        CRecordsetLease rs(TreatmentBus());
        if (!rs)
            return CTableRecord::WriteResult::Failed;
        copy->m_pRecordset = rs.Get();
        const CTableRecord::WriteResult written = copy->Write(isNew);
        copy->m_pRecordset = nullptr;
        return written;
    });
    if (saved == CTableRecord::WriteResult::ChangedElsewhere) {
        ShowMessageBox(QString::fromUtf8(SystemText::kChangedElsewhere), QString());
        CRecordsetLease rs(TreatmentBus());
        if (rs)
            ReloadCachedRow(rs, row, cache);
        return false;
    }
    if (saved != CTableRecord::WriteResult::Done) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    // The cache holds what the table now holds, taken as loaded.
    QMap<QString, QString> &values = *copy->GetValueMap();
    for (QString &value : values)
        value = CTableRecord::StoredForm(value);
    if (isNew) {
        copy->MarkLoaded();
        row = copy.release();
        cache.append(row);
    } else {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row->SetStoredValue(it.key(), it.value());
    }
    return true;
}

// Swaps the codes of two cached rows of one list, in the table (both or
// neither, waiting off the interface thread) and then in the cache, where
// they also swap places. A failure is told.
template <typename Row>
bool SwapCachedCodes(QWidget *window, const QString &table, QList<Row *> &cache, Row *a, Row *b)
{
    const QString sql = QStringLiteral("update %1 set code=%2 where id=%3");
    const QStringList statements{sql.arg(table).arg(b->GetCode()).arg(SqlQuote(a->GetId())),
                                 sql.arg(table).arg(a->GetCode()).arg(SqlQuote(b->GetId()))};
    CSaveWait wait(window, TreatmentBus());
    if (!wait.Run([&statements] {
            CRecordsetLease rs(TreatmentBus());
            return rs && CTransactionGuard::RunAll(rs.Get(), statements);
        })) {
        ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    const QString code = QString::number(a->GetCode());
    a->SetStoredValue(QStringLiteral("code"), QString::number(b->GetCode()));
    b->SetStoredValue(QStringLiteral("code"), code);
    const qsizetype ia = cache.indexOf(a);
    const qsizetype ib = cache.indexOf(b);
    if (ia >= 0 && ib >= 0)
        cache.swapItemsAt(ia, ib);
    return true;
}

// Deletes a cached row from its table, waiting off the interface thread;
// only then it leaves the cache (kept alive, see RetireCachedRow). A server
// busy or gone is always told, another failure when asked.
template <typename Row>
bool DeleteCachedRow(QWidget *window, Row *row, QList<Row *> &cache, bool tellFailure)
{
    CSaveWait wait(window, TreatmentBus());
    // A row another desk deleted already leaves the cache as well.
    const bool deleted = wait.Run([row] {
        CRecordsetLease rs(TreatmentBus());
        if (!rs)
            return false;
        row->m_pRecordset = rs.Get();
        const bool gone = row->Delete() != CTableRecord::WriteResult::Failed;
        row->m_pRecordset = nullptr;
        return gone;
    });
    if (!deleted) {
        if (tellFailure || wait.ServerTrouble())
            ShowMessageBox(wait.FailureText(), QString());
        return false;
    }
    cache.removeOne(row);
    RetireCachedRow(row);
    return true;
}
