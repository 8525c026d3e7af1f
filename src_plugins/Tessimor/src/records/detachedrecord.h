// Records that hold their own values: copied from a recordset's current row,
// and inserted through a recordset without staying bound to it (a bound
// record's getters read the recordset, not what it holds).
#pragma once

#include "tablerecord.h"

#include <memory>

template <class Record>
std::unique_ptr<Record> DetachedCopy(IDbRecordset *recordset)
{
    auto record = std::make_unique<Record>(recordset);
    record->CopyRow();
    record->m_pRecordset = nullptr;
    return record;
}

inline bool InsertDetached(CTableRecord &record, IDbRecordset *recordset)
{
    record.m_pRecordset = recordset;
    const bool inserted = record.Insert();
    record.m_pRecordset = nullptr;
    return inserted;
}
