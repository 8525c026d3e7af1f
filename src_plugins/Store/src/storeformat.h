// The number formats of the stock screens and the names of requisition and
// purchase states.
#pragma once

#include "bus.h"

#include <QString>

namespace StoreFormat {

QString FormatMoney(double value);   // two decimals
// With the decimals of system parameter StorePrecision (0 to 6), read on
// every call; any other text formats as 0 decimals.
QString FormatQuantity(PFN_BUS_SEND busSend, double value);
// The same with the parameter's text given.
QString FormatQuantityWith(const QString &precision, double value);
QString FormatWhole(double value);
QString GetRequisitionStateName(int state);
QString GetPurchaseStateName(int state);

} // namespace StoreFormat
