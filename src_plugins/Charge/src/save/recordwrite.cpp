/*
 * Lends the recordset to the record for one write and counts only Done as success.
 */
#include "recordwrite.h"

#include "tablerecord.h"

bool WriteRecord(IDbRecordset *recordset, CTableRecord &record, bool insert)
{
    record.m_pRecordset = recordset;
    const bool written = record.Write(insert) == CTableRecord::WriteResult::Done;
    record.m_pRecordset = nullptr;
    return written;
}
