// Spreadsheet names of grid cells: column 1 is "A", 26 "Z", 27 "AA"; the
// digits are the grid row, so "E3" is row 3, column 5.
#pragma once

#include "gridtypes.h"

#include <QString>

namespace GridCellName {

QString ColumnLetters(int col);
QString Make(int row, int col);
// False unless the text is letters followed by digits.
bool Parse(const QString &name, int &row, int &col);
// The cell of a name; (-1, -1), which no grid holds, for a text that is none.
CCellID Locate(const QString &name);
// The number at the start of a cell text, as atof reads it (0 when none).
double LeadingNumber(const QString &text);

} // namespace GridCellName
