// The printed voucher of one card operation, through the print service as the
// kind "会员卡打印".
#pragma once

#include "bus.h"

#include <QString>

class CPlanCache;

namespace CardVoucher {

inline constexpr char kPrintKind[] = "会员卡打印";

// Prints nothing, and leaves no data file behind, when the operation or its
// card cannot be read.
void PrintCardOperation(PFN_BUS_SEND busSend, CPlanCache &cache, const QString &operationId);

} // namespace CardVoucher
