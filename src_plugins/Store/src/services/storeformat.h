// The number formats of the stock screens and the names of requisition and
// purchase states.
#pragma once

#include "bus.h"
#include "formatamount.h"

#include <QString>

class QLineEdit;

namespace StoreFormat {

QString FormatMoney(double value);   // two decimals
// With the decimals of system parameter StorePrecision (0 to 6), read on
// every call; any other text formats as 0 decimals.
QString FormatQuantity(PFN_BUS_SEND busSend, double value);
// The same with the parameter's text given.
QString FormatQuantityWith(const QString &precision, double value);
QString FormatWhole(double value);
// The name of a ledger operation type (1 to 7), empty for others.
QString StockOpName(int type);
// The rule of a typed price or quantity: up to six decimals, never below
// zero, not empty. A grid column of such figures takes it
// (CGridCtrl::SetColumnAmountRule), so its cells refuse junk as typed.
AmountRule NumberRule();
// A typed price or quantity through the shared parser; NaN when it refuses
// the text (an empty text included).
double TypedNumber(const QString &text);
// The same, where an empty field stands for 0.
double TypedNumberOrZero(const QString &text);
// A figure the stock screens wrote themselves (a total, a batch's stock,
// possibly negative, empty for 0), read back through the shared parser; NaN
// when it is none.
double ShownNumber(const QString &text);
// The edit takes what TypedNumber reads, a minus only when minimum is below 0.
void AcceptNumbers(QLineEdit *edit, double minimum);
// A quantity kept exactly: the shortest text that reads back as the same double.
QString ExactNumber(double value);
// A stock quantity as the tables keep it: four decimal places, so sums and
// differences of typed figures land on the figure itself (2.345 - 1 is 1.345).
double StoredQuantity(double value);
QString GetRequisitionStateName(int state);
QString GetPurchaseStateName(int state);

} // namespace StoreFormat
