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
class QComboBox;
class QDateEdit;
class QPushButton;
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
// The query line of a list of stock documents, placed left to right from x
// on the form's top line: the period pickers (2083, 2084) with "到" between
// them, the state box (1062) behind its caption and the query button (2006).
struct DocumentBar {
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
    QComboBox *states = nullptr;
    QPushButton *query = nullptr;
    int right = 0;   // x after the query button
};
DocumentBar AddDocumentBar(QWidget *form, int x, const QString &stateCaption, int captionWidth);
// The first row below the header whose cell of col is named name; -1 when none.
int FindNamedRow(const CGridCtrl *grid, int col, const QString &name);

// The days of the period pickers as "yyyy-MM-dd" for a list of stock
// documents; false when a date is invalid. A user whose lists are limited to
// the current day (right 1880) gets today whatever the pickers say.
bool ReadDocumentPeriod(PFN_BUS_SEND busSend, const QDateEdit *fromEdit, const QDateEdit *toEdit, QString *from, QString *to);
// The white background and blue text of the stock query forms.
void PaintForm(QWidget *form);

} // namespace StoreListGrid
