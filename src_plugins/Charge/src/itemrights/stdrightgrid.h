// What the three rights dialogs share: the staff category combo box, the
// active employees of a category, and the tick column of their grids
// (column 0: a tick box per row and one in the header; its item data is the
// row's changed mark).
#pragma once

#include "bus.h"

#include <QString>

class CGridCtrl;
class QComboBox;
struct NM_GRIDVIEW;

namespace StdRightGrid {

// All 32 permanent teeth as tooth tokens.
extern const char kAllTeeth[];

void FillCategories(QComboBox *combo);   // the five staff categories, mask as data
int ChosenMask(const QComboBox *combo);  // 0 when no line is chosen
WORKER_LIST ActiveWorkers(PFN_BUS_SEND busSend, int mask);

// A tick box in the header and the first row of a new row.
void AddTickHeader(CGridCtrl *grid);
int AppendTickRow(CGridCtrl *grid);
bool IsTicked(const CGridCtrl *grid, int row);
void SetTicked(CGridCtrl *grid, int row, bool ticked);
bool IsChanged(const CGridCtrl *grid, int row);
void SetChanged(CGridCtrl *grid, int row, bool changed);
// A click in the tick column: a data row is marked changed (the box has
// toggled itself), the header's tick passes to every row, each marked
// changed. False for clicks elsewhere.
bool OnTickClick(CGridCtrl *grid, const NM_GRIDVIEW &nm);

} // namespace StdRightGrid
