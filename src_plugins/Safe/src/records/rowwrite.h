// Writing one role or account row on a recordset of its own, for the
// administration dialogs.
#pragma once

#include "bus.h"

#include <functional>

class CTableRecord;

namespace RowWrite {

// ChangedElsewhere: the row was changed or deleted at another workstation
// since it was read, and nothing was written.
enum class Result { NoConnection, Failed, ChangedElsewhere, Stored };

// Insert (isNew) or Update; beforeWrite runs once a connection is there.
Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite = {});

// The same with the row's links (a role's rights, a user's roles) written by
// links on the same connection, all in one transaction: a link refused
// leaves the row as it was (Failed).
Result WriteWithLinks(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite,
                      const std::function<bool(IDbRecordset *)> &links);

} // namespace RowWrite
