// The rows of an order's further restorations in the view's grid: teeth
// (tokens in the cell's name), order type, product (id in the cell's name),
// shade, quantity, warranty.
#pragma once

#include "orderfee.h"
#include "otheritem.h"

#include <QString>

#include <vector>

class CGridCtrl;

namespace RestorationGrid {

enum Column { kTeeth, kOrderType, kProduct, kShade, kQuantity, kPeriod };

// A restoration's quantity: up to four decimals, never below zero.
bool QuantityParses(const QString &text);
// Every row's quantity parses.
bool QuantitiesParse(const CGridCtrl *grid);

// The quantity column refuses at the key what QuantityParses refuses.
void TakeColumnRules(CGridCtrl *grid);

void AddRow(CGridCtrl *grid, const OTHER_ITEM &item, bool editable);
// Every complete line of five fields with a product becomes a row; others are left out.
void Load(CGridCtrl *grid, const QString &stored, bool editable);
// The stored form of the rows with a product, line breaks taken out of the texts.
QString StoredText(const CGridCtrl *grid);
// Each row's product and quantity, a quantity that does not parse as 0.
std::vector<OrderFee::Restoration> FeeParts(const CGridCtrl *grid);
// After the tooth cell of a row was edited: its quantity is the teeth count.
void TakeTeethCount(CGridCtrl *grid, int row);

} // namespace RestorationGrid
