// Writes a grid as shown into an .xlsx workbook (one sheet): texts as the
// cells show them, the fixed rows in bold on grey, merged blocks merged,
// column widths and row heights carried over; hidden rows and columns are
// left out.
#pragma once

#include <QString>

class CGridCtrl;

bool WriteGridXlsx(const CGridCtrl &grid, const QString &path);
