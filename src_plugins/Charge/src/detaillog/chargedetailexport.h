// The charge detail log's workbook: the rows of the window's filter read
// again and written to "Sheet1", always with the branch column, the tooth
// positions as text and refund rows in a red font. The visit kind and the
// repaid receipt's number are known before a row is written, since the
// writer cannot read a cell back.
#pragma once

#include "chargedetailqueries.h"

class CChargeCache;
class QWidget;

namespace ChargeDetailExport {

// Asks for the file, writes and saves it; "导出完成！" and true once written.
bool Export(PFN_BUS_SEND busSend, QWidget *parent, const ChargeDetailQueries::DetailFilter &filter, bool headOffice,
            CChargeCache &cache);

} // namespace ChargeDetailExport
