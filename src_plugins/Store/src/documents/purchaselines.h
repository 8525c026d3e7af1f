// The order lines as the purchase editor and the review show them in their
// grids: where each part of a line sits, the end of a cell edit (the text in
// its format, the changed mark, the amount), the lines to write and the
// question before unsaved lines are lost.
#pragma once

#include "bus.h"
#include "purchasedata.h"

#include <QColor>
#include <QList>

#include <functional>

class CGridCtrl;
class QPushButton;
class QWidget;

namespace PurchaseLines {

// Columns of a line; the cell names of lineId, itemId, price, quantity and
// note hold the line id, the item id and the last loaded or saved texts; the
// item data of mark is 1 while the row has unsaved edits.
struct Columns {
    int lineId, itemId, mark, name, size, unit, price, quantity, amount, note;
};

inline const QColor kEditedCell(255, 150, 150);

// The price, quantity and amount columns take typed figures only: their cells
// refuse junk as typed and are read through the shared parser.
void SetNumberRules(CGridCtrl *grid, const Columns &c);

// Rewrites the edited cell in its format and the row's amount; true when its
// text now differs from the last loaded or saved one (the row is marked and
// the cell coloured).
bool EndEdit(PFN_BUS_SEND busSend, CGridCtrl *grid, int row, int col, const Columns &c);

// The marked rows of rows first..last as lines to write, with their row numbers.
QList<PurchaseData::Line> MarkedLines(CGridCtrl *grid, const Columns &c, int first, int last, QList<int> *rows);

// After a write: the row's texts become its saved ones, its line id the one written.
void MarkSaved(CGridCtrl *grid, int row, const Columns &c, const QString &lineId);

// True when nothing is unsaved (save disabled), the user lets the edits go
// (save then disabled) or save() stored them.
bool AskSave(QPushButton *saveButton, const std::function<bool()> &save);

// Saves the order and its lines off the interface thread; a failure is told
// ("内容过长：<field>" for a text the server refused as too long, the server
// busy or gone). True when it was saved.
bool SaveAndReport(PFN_BUS_SEND busSend, CPurchaseRecord &order, QList<PurchaseData::Line> &lines, QWidget *parent);

} // namespace PurchaseLines
