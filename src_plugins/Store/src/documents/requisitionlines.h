// The grid of a requisition's lines as the editor and the review show them:
// its columns, and stored lines appended with their ids kept in the cells.
#pragma once

#include "listgrid.h"
#include "requisitiondata.h"

class CGridCtrl;
class QWidget;

namespace RequisitionLines {

enum Column { kRowNumber, kName, kSize, kUnit, kQuantity };
// Cell names: the stored line id in kRowNumber, the item id in kName; item
// data of kRowNumber: 1 once the quantity was edited.

inline constexpr ListGridColumn kColumns[] = {{"序号", 35}, {"物品名称", 250}, {"规格", 100}, {"单位", 80}, {"申领数量", 80}};
constexpr int kRowHeight = 23;

// The line grid for the parent (parent-owned, with its manager).
CGridCtrl *Create(QWidget *parent, bool editable);
// A row numbered by its index with the texts given; its number.
int AppendRow(CGridCtrl *grid, const QString &name, const QString &size, const QString &unit, const QString &quantity);
// Stored lines, quantities with two decimals, read-only but the quantity.
void AppendStored(CGridCtrl *grid, const QList<RequisitionData::Line> &lines);

} // namespace RequisitionLines
