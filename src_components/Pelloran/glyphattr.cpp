// GlyphAttr: the table-in reference and the integer reading of the layout.
#include "glyphattr.h"

#include <cctype>
#include <climits>
#include <cstdlib>

// Reads the text forms of layout attributes: integers that never fail, and table references split
// first at colons and then at commas.
const char *const kGlyphAttrNames[35] = {
    "height", "id", "text", "data", "left", "top", "right", "bottom", "border", "border-width",
    "border-left", "border-top", "border-right", "border-bottom", "clrbk-fill", "clr-r", "clr-g", "clr-b",
    "clrbk-r", "clrbk-g", "clrbk-b", "font-size", "font-bold", "font-italic", "font-underline", "x-align",
    "y-align", "row", "col", "col-width", "row-height", "line-way", "table-in", "print", "selected"};

int LayoutInt(const char *text)
{
    if (!text)
        return 0;
    // strtol saturates at the limits of long, which can be wider than int, so the clamp keeps the
    // conversion from wrapping.
    const long v = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

bool GlyphAttr::ParseTableIn(const char *text)
{
    // Stored before any check, so the raw text is kept even when the result is false.
    tableIn = text ? text : "";
    const QString t = QString::fromStdString(tableIn);
    const QStringList parts = t.split(u':');
    if (parts.size() < 2)
        return false;
    tableName = parts[0];
    auto cell = [](const QString &s, int &row, int &col) {
        const QStringList rc = s.split(u',');
        if (rc.size() != 2)
            return false;
        row = LayoutInt(rc[0].toUtf8().constData());
        col = LayoutInt(rc[1].toUtf8().constData());
        return true;
    };
    if (!cell(parts[1], firstRow, firstCol))
        return false;
    // "t:1,2" ends with first and last cell both 1,2, while "t:1,2:3,4" overwrites the last cell
    // with 3,4.
    lastRow = firstRow;
    lastCol = firstCol;
    if (parts.size() >= 3 && !cell(parts[2], lastRow, lastCol))
        return false;
    return true;
}
