// GlyphAttr: one layout element's attributes gathered before its glyph is
// made (reader), or one glyph's fields before it is written (writer).
// Defaults are those of an element that names nothing.
#pragma once

#include "glyphtypes.h"

#include <string>

class GlyphAttr
{
public:
    GlyphAttr() = default;

    // "table:row,col" or "table:row,col:row2,col2"; the one-cell form
    // repeats the cell. Returns false when the text is no such reference.
    bool ParseTableIn(const char *text);
    std::string GetTableIn() const { return tableIn; }

    QString id;
    QString elementName;
    CRect rect;
    int lineWay = 0;
    QString text;
    int frontR = 0, frontG = 0, frontB = 0;
    int backR = 255, backG = 255, backB = 255;
    int backFill = 0;
    int borderWidth = 1;
    int borderLeft = 0, borderTop = 0, borderBottom = 0, borderRight = 0;
    int border = 0;
    int rows = 1, cols = 1;
    QString rowHeights, colWidths;
    int fontSize = 16;
    int bold = 0, italic = 0, underline = 0;
    int xAlign = 0, yAlign = 0;
    QString tableName;
    int firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    std::string tableIn;
    int print = 1;
    int selected = 0;
};

// The layout's 35 attribute names, in their fixed order.
extern const char *const kGlyphAttrNames[35];

// Decimal text as atoi reads it: leading blanks and a sign, up to the first
// other character; text that starts with no number is 0.
int LayoutInt(const char *text);
