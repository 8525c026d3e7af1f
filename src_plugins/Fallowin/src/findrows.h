// What the search window's row actions read off the results grid that the
// page owners fill: a result row's column 0 is a check box whose memo is the
// patient id; a totals row has no check box and takes part in nothing.
#pragma once

#include <QStringList>

class CGridCtrl;

namespace FindRows {

// The patient ids of the rows ticked or selected, in grid order, duplicates kept.
QStringList Chosen(const CGridCtrl &grid);
// Ticks or clears every row's check box.
void TickAll(CGridCtrl &grid, bool ticked);
// The patient of a row, empty for the header, a totals row or no row.
QString PatientOf(const CGridCtrl &grid, int row);

} // namespace FindRows
