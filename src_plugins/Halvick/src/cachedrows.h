// Rows of the phrase and template caches as the maintenance forms store and
// drop them.
#pragma once

#include "tablerecord.h"
#include "treatmentbus.h"

#include "messagebox.h"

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
    const bool saved = isNew ? copy->Insert() : copy->Update();
    copy->m_pRecordset = nullptr;
    if (!saved) {
        ShowMessageBox(QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！"),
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
