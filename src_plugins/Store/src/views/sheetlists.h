// The two lists the stock sheet views share: the sheets, and the ledger
// lines of the sheet picked in them.
#pragma once

#include "bus.h"
#include "stockqueries.h"
#include "storelistgrid.h"

#include <functional>

class CGridCtrl;
class QWidget;

namespace SheetLists {

struct Lists {
    CGridCtrl *lines = nullptr;
    CGridCtrl *sheets = nullptr;
};

// Both lists for the parent; picking a sheet calls picked with its row.
Lists Create(QWidget *parent, const QList<StoreListGrid::Column> &lineColumns,
             const QList<StoreListGrid::Column> &sheetColumns, bool sortSheets, std::function<void(int row)> picked);
// The lines of the sheet named in column 0 of the row, one row of texts
// each; the lines stay as they were without a sheet or an answer.
void ShowLines(PFN_BUS_SEND busSend, const Lists &lists, int row,
               const std::function<QStringList(const StockQueries::SheetLine &)> &texts);

} // namespace SheetLists
