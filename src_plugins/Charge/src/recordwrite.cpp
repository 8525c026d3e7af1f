/*
 * Lends a record the caller's recordset for one insert or update, then clears the pointer whether
 * or not the write succeeded.
 */
#include "recordwrite.h"

#include "tablerecord.h"

bool WriteRecord(IDbRecordset *recordset, CTableRecord &record, bool insert)
{
    record.m_pRecordset = recordset;
    const bool written = insert ? record.Insert() : record.Update();
    record.m_pRecordset = nullptr;
    return written;
}
