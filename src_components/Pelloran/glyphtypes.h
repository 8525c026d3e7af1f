// Value types of the page engine: layout rectangles, colours and the few
// helpers every glyph shares (fonts, GB2312 byte counts, printer test).
// Layout units are pixels of a 96-dpi device.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;

// Red in the low byte: 0x00BBGGRR.
using COLORREF = std::uint32_t;

inline constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

QColor ToQColor(COLORREF c);

// (left, top, right, bottom) with width = right - left; right and bottom
// lie outside the rectangle, as for the hit test.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    CRect() = default;
    CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool PtInRect(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Smallest rectangle holding both (a line of height 0 counts too).
    void UnionRect(const CRect &a, const CRect &b);
    // Only for drawing: QRect's right() is left + width - 1.
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
    bool operator==(const CRect &o) const = default;
};

// The engine's face "宋体", falling back to the CJK font installed here.
QFont EngineFont(int pixelHeight, bool bold = false, bool italic = false, bool underline = false);

// Bytes the text takes in GB2312: a character from U+0080 counts two.
int GbByteLength(const QString &text);
int GbCharBytes(QChar c);

// True while the painter draws on a printer or into a PDF.
bool IsPrinting(const QPainter *painter);
