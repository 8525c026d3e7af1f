// The printable sheet "加工费结算单" of the settlement list: the first eleven
// cells of each order row (the tooth cell as its tokens) as the region
// "加工单明细", printed by the grid engine.
#pragma once

#include "bus.h"

class CGridCtrl;

namespace SettlementSheet {

constexpr char kPrintKind[] = "加工费结算单";

// Order rows from the first data row up to lastRow; toothColumn gives its name.
bool Print(PFN_BUS_SEND busSend, const CGridCtrl *grid, int lastRow, int toothColumn);

} // namespace SettlementSheet
