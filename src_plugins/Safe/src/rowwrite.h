// Writing one role or account row on a recordset of its own, for the
// administration dialogs.
#pragma once

#include "bus.h"

#include <functional>

class CTableRecord;

namespace RowWrite {

enum class Result { NoConnection, Failed, Stored };

// Insert (isNew) or Update; beforeWrite runs once a connection is there.
Result Write(PFN_BUS_SEND busSend, CTableRecord &record, bool isNew, const std::function<void()> &beforeWrite = {});

} // namespace RowWrite
