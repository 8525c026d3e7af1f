// Writes a grid as shown into an .xlsx workbook (one sheet): texts as the
// cells show them (amounts and counts as numbers, dates as dates), the fixed
// rows in bold on grey, merged blocks merged, column widths and row heights
// carried over; hidden rows and columns are left out. A grid that does not
// fit a sheet is not written: error says what did not fit.
#pragma once

#include <QString>

class CGridCtrl;

bool WriteGridXlsx(const CGridCtrl &grid, const QString &path, QString *error = nullptr);
