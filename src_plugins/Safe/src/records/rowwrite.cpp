// The borrowed write of rowwrite.h.
#include "rowwrite.h"

#include "recordsetlease.h"
#include "tablerecord.h"
#include "transactionguard.h"

namespace RowWrite {

namespace {

// Lends a recordset to a record for one write and turns the record's result into a Result. The
// pointer is cleared straight after the write, so the record does not keep a recordset it does not
// own. Write leases one itself; WriteRowAndLinks takes the caller's and runs links only once the
// row is stored.
Result WriteOn(IDbRecordset *rs, CTableRecord &record, bool isNew)
{
    record.m_pRecordset = rs;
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

} // namespace

Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (beforeWrite)
        beforeWrite();
    return WriteOn(rs.Get(), record, isNew);
}

Result WriteRowAndLinks(IDbRecordset *rs, CTableRecord &record, bool isNew, const std::function<bool(IDbRecordset *)> &links)
{
    const Result row = WriteOn(rs, record, isNew);
    if (row != Result::Stored)
        return row;
    // Failed here comes after the row was written, so the caller's transaction has to take the row
    // back.
    return links(rs) ? Result::Stored : Result::Failed;
}

} // namespace RowWrite
