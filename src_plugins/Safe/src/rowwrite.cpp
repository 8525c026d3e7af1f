// The borrowed write of rowwrite.h.
#include "rowwrite.h"

#include "recordsetlease.h"
#include "tablerecord.h"

namespace RowWrite {

// Lends the record a borrowed recordset for one Insert or Update and clears the pointer before the
// lease ends, so the record is not left pointing at a returned recordset.
Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (beforeWrite)
        beforeWrite();
    record.m_pRecordset = rs.Get();
    const bool stored = isNew ? record.Insert() : record.Update();
    record.m_pRecordset = nullptr;
    return stored ? Result::Stored : Result::Failed;
}

} // namespace RowWrite
