// Amounts in Chinese capital numerals for printed receipts ("壹佰零伍元整").
#pragma once

#include <QString>

// v rounded to fen. Integer parts of 13 or more digits have no capital
// units here and come back in figures ("%.2f").
QString FormatAmountInCapitals(double v);
