// Reading and writing print formats: the style file (a grid layout with its
// page margins) and the filling of that layout from a print data file. The
// file layout is described with an example in docs/print-formats.md beside
// the grid library.
#pragma once

#include "gridtypes.h"

#include <QString>

#include <vector>

class CGridCtrl;

namespace GridFormatFile {

// Replaces the grid's content by the layout of the style file. forEditing:
// grid lines as guides and editable cells (the designer); otherwise a paper
// layout without grid lines that the user cannot edit (the print engine).
bool ReadLayout(CGridCtrl &grid, std::vector<GridRegion> &regions, const QString &path,
                bool forEditing);

// Fills the loaded layout from a data file, as the format formatId of the
// control file lists it (onlyListed) or with every field of the data file.
// skipEmptyLines: a table row whose cells are all empty takes no row.
bool FillLayout(CGridCtrl &grid, std::vector<GridRegion> &regions, const QString &controlPath,
                const QString &dataPath, const QString &formatId, bool onlyListed,
                bool skipEmptyLines);

// Writes the layout; the Print element of the file it replaces survives.
bool WriteLayout(const CGridCtrl &grid, const std::vector<GridRegion> &regions,
                 const QString &path);

} // namespace GridFormatFile
