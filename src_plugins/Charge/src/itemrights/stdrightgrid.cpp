/*
 * Gives the rights dialogs one tick column and one staff category list to work with. Column 0
 * carries two separate facts, the box for the tick and the item data for the changed mark, so
 * setting a tick by code does not mark the row. A user's click goes through OnTickClick, which
 * sets the marks.
 */
#include "stdrightgrid.h"

#include "gridcellcheck.h"
#include "gridctrl.h"

#include <QComboBox>

namespace StdRightGrid {

const char kAllTeeth[] = "*18*17*16*15*14*13*12*11*21*22*23*24*25*26*27*28*38*37*36*35*34*33*32*31*41*42*43*44*45*46*47*48";

namespace {

struct Category {
    const char *text;
    int mask;
};
// The combo box shows the lines in this order, so index 0 is the doctors.
const Category kCategories[] = {{"医生", WORKER_SORT_DOCTOR},
                                {"前台、收款员", WORKER_SORT_CASHIER},
                                {"助理医生", WORKER_SORT_ASSISTANT_DOCTOR},
                                {"护士", WORKER_SORT_NURSE},
                                {"其他人员", WORKER_SORT_OTHERS}};

} // namespace

void FillCategories(QComboBox *combo)
{
    // Emptied first, so a second call does not double the lines.
    combo->clear();
    for (const Category &category : kCategories)
        combo->addItem(QString::fromUtf8(category.text), category.mask);
}

int ChosenMask(const QComboBox *combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }

WORKER_LIST ActiveWorkers(PFN_BUS_SEND busSend, int mask)
{
    WORKER_LIST workers;
    BusSend<PM_STAFF_LIST_ACTIVE>(busSend, mask, &workers);
    return workers;
}

void AddTickHeader(CGridCtrl *grid) { grid->SetCellType<CGridCellCheck>(0, 0); }

int AppendTickRow(CGridCtrl *grid)
{
    const int row = grid->InsertRow(QString());
    grid->SetCellType<CGridCellCheck>(row, 0);
    SetChanged(grid, row, false);
    return row;
}

bool IsTicked(const CGridCtrl *grid, int row)
{
    const auto *box = grid->GetCellAs<CGridCellCheck>(row, 0);
    // A cell that is no check box counts as not ticked.
    return box && box->GetCheck();
}

void SetTicked(CGridCtrl *grid, int row, bool ticked)
{
    if (auto *box = grid->GetCellAs<CGridCellCheck>(row, 0))
        box->SetCheck(ticked);
}

bool IsChanged(const CGridCtrl *grid, int row) { return grid->GetItemData(row, 0) != 0; }

void SetChanged(CGridCtrl *grid, int row, bool changed) { grid->SetItemData(row, 0, changed ? 1 : 0); }

bool OnTickClick(CGridCtrl *grid, const NM_GRIDVIEW &nm)
{
    if (nm.iColumn != 0 || nm.iRow < 0)
        return false;
    const int fixed = grid->GetFixedRowCount();
    if (nm.iRow >= fixed) {
        SetChanged(grid, nm.iRow, true);
        return true;
    }
    // The header box is a fixed cell, which does not toggle itself.
    const bool ticked = !IsTicked(grid, 0);
    SetTicked(grid, 0, ticked);
    // Every row is marked, even one whose tick already matched: with one of three rows ticked,
    // ticking the header marks all three.
    for (int row = fixed; row < grid->GetRowCount(); ++row) {
        SetTicked(grid, row, ticked);
        SetChanged(grid, row, true);
    }
    grid->Refresh();
    return true;
}

} // namespace StdRightGrid
