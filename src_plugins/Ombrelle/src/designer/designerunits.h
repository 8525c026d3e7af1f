// Units of the format designer: margins and paper in hundredths of a
// millimetre, the page and the grid in tenths, the rulers in twips of 48 to
// the millimetre. Every conversion truncates, so a margin shown and saved is
// always one the rulers can hold (1567 becomes 1550).
#pragma once

#include <QtGlobal>

namespace DesignerUnits {

constexpr int MarginToTwips(int hundredths) { return ((hundredths / 10) * 120) / 25; }
constexpr int TwipsToTenths(int twips) { return (twips * 25) / 120; }
constexpr int TwipsToMargin(int twips) { return TwipsToTenths(twips) * 10; }

// Tenths of a millimetre on a screen of dpi dots per inch.
inline int TenthsToPixels(int tenths, int dpi) { return qRound(tenths * dpi / 254.0); }

} // namespace DesignerUnits
