// The charge log's workbook: the receipts of the window's filter read again
// and written to "Sheet1" with a column per staff kind, no subtotals and
// refunds in red. Items and card codes are gathered before a row is written,
// since the writer cannot read a cell back.
#pragma once

#include "chargelogqueries.h"

class QWidget;

namespace ChargeLogExport {

// Asks for the file, writes and saves it; "导出完成！" and true once written.
bool Export(PFN_BUS_SEND busSend, QWidget *parent, const ChargeLogQueries::ChargeLogFilter &filter,
            const QList<PAY_METHOD> &methods, bool headOffice);

} // namespace ChargeLogExport
