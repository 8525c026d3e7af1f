// Writing one role or account row on a recordset of its own, for the
// administration dialogs.
#pragma once

#include "bus.h"
#include "recordsetlease.h"
#include "transactionguard.h"

#include <functional>

class CTableRecord;

namespace RowWrite {

// ChangedElsewhere: the row was changed or deleted at another workstation
// since it was read, and nothing was written.
enum class Result { NoConnection, Failed, ChangedElsewhere, Stored };

// Insert (isNew) or Update; beforeWrite runs once a connection is there.
Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite = {});

// The row and its links on rs, inside the caller's transaction.
Result WriteRowAndLinks(IDbRecordset *rs, CTableRecord &record, bool isNew, const std::function<bool(IDbRecordset *)> &links);

// The same with the row's links (a role's rights, a user's roles) written by
// links on the same connection, all in one transaction: a link refused
// leaves the row as it was (Failed), and the record as given, so the next
// save writes the same columns again. A second run after a deadlock starts
// from the record as given.
template <typename Record>
Result WriteWithLinks(PFN_BUS_SEND busSend, Record &record, bool isNew, const std::function<void()> &beforeWrite,
                      const std::function<bool(IDbRecordset *)> &links)
{
    CRecordsetLease rs(busSend);
    if (!rs)
        return Result::NoConnection;
    if (beforeWrite)
        beforeWrite();
    return CTransactionGuard::RunForFrom<Result>(rs.Get(), Result::Stored, Result::Failed,
                                                   [&] { return WriteRowAndLinks(rs.Get(), record, isNew, links); }, record);
}

} // namespace RowWrite
