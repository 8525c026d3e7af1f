// A list of detached rows of one record class, owned by the list: the form
// in which the charge module keeps categories, packages, item rights and
// the price list in memory.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

template <typename Record>
class CRecordCache {
public:
    CRecordCache() = default;
    ~CRecordCache() { Clear(); }
    CRecordCache(const CRecordCache &) = delete;
    CRecordCache &operator=(const CRecordCache &) = delete;

    QList<Record *> &List() { return m_records; }

    void Clear()
    {
        qDeleteAll(m_records);
        m_records.clear();
    }

    // Appends every row the statement yields as a detached record; false
    // when the statement failed.
    bool Append(IDbRecordset *recordset, const QString &sql)
    {
        if (recordset->Query(sql.toUtf8().constData()) < 0)
            return false;
        for (; !recordset->IsEOF(); recordset->MoveNext()) {
            auto *record = new Record(recordset);
            record->CopyRow();
            record->m_pRecordset = nullptr;
            m_records.append(record);
        }
        return true;
    }

    Record *FindById(const QString &id) const
    {
        for (Record *record : m_records) {
            if (record->GetId() == id)
                return record;
        }
        return nullptr;
    }

    // The largest code plus 1; 1 for an empty list.
    int NextCode() const
    {
        int largest = 0;
        for (Record *record : m_records)
            largest = std::max(largest, record->GetCode());
        return largest + 1;
    }

private:
    QList<Record *> m_records;
};
