// The search window's result grid as both lab-order pages fill it: their
// header, a check-box cell holding the patient in each row, the footer.
#pragma once

#include "bus.h"

#include "listgrid.h"

#include <span>

class CGridCtrl;

namespace LabSearchGrid {

// The search window's grid with only the header; null without a window.
CGridCtrl *Prepare(PFN_BUS_SEND busSend, std::span<const ListGridColumn> columns);
// rows result rows and the footer; the page number goes down by one when
// this was the last page.
void SetResultRows(CGridCtrl *grid, int rows, int32_t &pageNumber);
void PutPatient(CGridCtrl *grid, int row, const QString &patientId);
// The footer: its caption and the number of orders.
void PutFooter(CGridCtrl *grid, int rows, const QString &caption);

} // namespace LabSearchGrid
