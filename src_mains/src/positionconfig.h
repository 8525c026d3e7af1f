// The Position group of Config.xml: the thickness of the menu bar and of the
// left bar, read once when the main frame is built and written back whenever
// the user drags a bar to another size.
#pragma once

#include <QString>

inline constexpr int kDefaultMenuBarHeight = 105;
inline constexpr int kDefaultLeftBarWidth = 400;

inline const QString kMenuBarHeightKey = QStringLiteral("MenuBarHeight");
inline const QString kLeftBarWidthKey = QStringLiteral("LeftBarWidth");

// The stored text read as a leading decimal integer (no digits reads as 0);
// a missing key or a value below 20 gives defaultValue.
int ReadPositionValue(const QString &key, int defaultValue);

// Writes Position/<key>, creating the file, the group and the key as needed.
void SavePositionValue(const QString &key, int value);

// The integer at the start of text, as the C library reads it.
int LeadingInteger(const QString &text);
