// The borrowed write of rowwrite.h.
#include "rowwrite.h"

#include "recordsetlease.h"
#include "tablerecord.h"

namespace RowWrite {

Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (beforeWrite)
        beforeWrite();
    record.m_pRecordset = rs.Get();
    const CTableRecord::WriteResult written = record.Write(isNew);
    record.m_pRecordset = nullptr;
    switch (written) {
    case CTableRecord::WriteResult::Done:
        return Result::Stored;
    case CTableRecord::WriteResult::ChangedElsewhere:
        return Result::ChangedElsewhere;
    case CTableRecord::WriteResult::Failed:
        break;
    }
    return Result::Failed;
}

} // namespace RowWrite
