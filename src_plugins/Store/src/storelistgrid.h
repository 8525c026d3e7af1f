// The read-only list grids of the stock query windows: one centred header
// row, white, whole rows selected, no editing, managed in grid style 2; the
// period pickers of the queries by date; and
// the white-and-blue look of the stock query forms.
#pragma once

#include "bus.h"
#include "listgrid.h"

#include <QList>
#include <QStringList>

class CGridCtrl;
class CGridMgr;
class QDateEdit;
class QWidget;

namespace StoreListGrid {

using Column = ListGridColumn;

// A grid of the columns for the parent, with its manager (parent-owned).
CGridCtrl *Create(QWidget *parent, int id, const QList<Column> &columns, bool headerSort);
// Replaces every row and column by the header of the columns.
void SetColumns(CGridCtrl *grid, const QList<Column> &columns);
// Adds a row of the texts at the end; its number.
int AppendRow(CGridCtrl *grid, const QStringList &texts, int height = 0);
// The from and to pickers of a period: this month up to today.
void PeriodPickers(QWidget *parent, QDateEdit **from, QDateEdit **to);
// The days of the period pickers as "yyyy-MM-dd" for a list of stock
// documents; false when a date is invalid. A user whose lists are limited to
// the current day (right 1880) gets today whatever the pickers say.
bool ReadDocumentPeriod(PFN_BUS_SEND busSend, const QDateEdit *fromEdit, const QDateEdit *toEdit, QString *from, QString *to);
// The white background and blue text of the stock query forms.
void PaintForm(QWidget *form);

} // namespace StoreListGrid
