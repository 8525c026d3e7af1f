// StaticGlyph: text layout inside the rectangle (bands, alignment, walk).
#include "staticglyph.h"

#include "teechglyph.h"
#include "textglyph.h"
#include "src/markglyph.h"

#include <QFontMetrics>
#include <QPainter>

// Lays out a text with embedded tooth tokens, marks and line breaks inside a rectangle. Draw
// passes the glyph's own settings to DrawStatic, which cuts the text into pieces and gives each a
// horizontal band. DrawStaticOneRow then walks a piece from left to right, handing tokens to
// TeechGlyph and MarkGlyph and the rest to TextGlyph, and moves x and y as it goes.
StaticGlyph::StaticGlyph() : m_font(EngineFont(16))
{
    m_className = "staticglyph";
}

StaticGlyph::StaticGlyph(const QString &text) : StaticGlyph()
{
    m_text = text;
}

StaticGlyph::~StaticGlyph() = default;

void StaticGlyph::SetFont(int size, int bold, int italic, int underline)
{
    m_fontSize = size;
    m_bold = bold;
    m_italic = italic;
    m_underline = underline;
    m_font = EngineFont(size, bold == 1, italic == 1, underline == 1);
}

void StaticGlyph::GetFontSetting(int &size, int &bold, int &italic, int &underline) const
{
    size = m_fontSize;
    bold = m_bold;
    italic = m_italic;
    underline = m_underline;
}

void StaticGlyph::Draw(QPainter *painter)
{
    Glyph::Draw(painter);
    CRect r = m_rect;
    DrawStatic(painter, r, m_xAlign, m_yAlign, m_frontColor, &m_font, m_text);
}

// Index where the text's first `bytes` GB2312 bytes end, moved back to a
// character boundary so that no character is cut in two.
static qsizetype CutAt(const QString &text, qsizetype from, int bytes)
{
    qsizetype i = from;
    int used = 0;
    while (i < text.size()) {
        // A surrogate pair is stepped over as a whole, so a cut never falls between its halves.
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int b = GbCharBytes(text[i]);
        if (used + b > bytes)
            break;
        used += b;
        i += step;
    }
    return i;
}

QStringList StaticGlyph::SplitPieces(const QString &text, int rows)
{
    rows = std::max(1, rows);
    // Rounded down, so the last piece takes the remainder. Three characters of two bytes in two
    // rows give 6 / 2 = 3 bytes; the cut at 3 moves back to 2, and the pieces hold one and two
    // characters.
    const int pieceBytes = GbByteLength(text) / rows;
    QStringList pieces;
    qsizetype start = 0;
    for (int i = 0; i < rows; ++i) {
        qsizetype end = text.size();
        if (i < rows - 1)
            end = std::max(CutAt(text, 0, pieceBytes * (i + 1)), start);
        pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

void StaticGlyph::DrawStatic(QPainter *painter, CRect &rect, int xAlign, int yAlign, COLORREF colour,
                             const QFont *font, const QString &text)
{
    const QFont f = font ? *font : EngineFont(16);
    const int width = rect.Width();
    int rows = 1;
    // A text 250 wide in a width of 100 gets 250 / 100 + 1 = 3 rows; one exactly 100 wide already
    // gets 2. A width of zero keeps one row and avoids the division.
    if (xAlign != 0 && width > 0)
        rows = QFontMetrics(f).horizontalAdvance(text) / width + 1;
    const QStringList pieces = SplitPieces(text, rows);
    const int H = rect.Height();
    for (int i = 0; i < rows; ++i) {
        const QString &piece = pieces[i];
        // Both edges come from the full height, so rounding leaves no gap between bands: a height
        // of 100 in 3 rows gives edges 0, 33, 66 and 100.
        const int bandTop = rect.top + H * i / rows;
        const int bandBottom = rect.top + H * (i + 1) / rows;
        DrawStaticOneRow(painter, rect.left + 1, bandTop, width, bandBottom - bandTop, xAlign, yAlign, colour, &f,
                         piece);
    }
}

int StaticGlyph::DrawStaticOneRow(QPainter *painter, int x, int y, int width, int height, int xAlign, int yAlign,
                                  COLORREF colour, const QFont *font, const QString &text)
{
    painter->save();
    painter->setFont(font ? *font : EngineFont(16));
    painter->setPen(ToQColor(colour));
    painter->setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics fm(painter->font());
    const int h = fm.height(), c = fm.averageCharWidth();
    const int ew = fm.horizontalAdvance(text), eh = h;
    const int x0 = x, y0 = y;
    // With width 100, text 40 and average character 8, the offset is 30 centred, 56 right and 4
    // left. Centred or right-aligned text that does not fit starts at x without any offset.
    if (xAlign == 1 && ew < width)
        x += (width - ew) / 2;
    else if (xAlign == 2 && ew < width)
        x += width - ew - c / 2;
    else if (xAlign != 1 && xAlign != 2)
        x += c / 2;
    if (yAlign == 1 && eh < height)
        y += (height - eh) / 2;
    else if (yAlign == 2 && eh < height)
        y += height - eh;

    const int len = int(text.size());
    int i = 0;
    // A line is started only while its top is at most height - h / 2 below the band's top: for
    // height 40 and h 16 that is 32.
    while (i < len && y <= y0 + height - h / 2) {
        int consumed = 0;
        // Tokens and marks are tested before plain text, because the default case below would draw
        // their characters one by one.
        if (TeechGlyph::IsTeech(text, i)) {
            x = TeechGlyph::DrawTeech(painter, x, y, x0, x0 + width, text.mid(i), consumed, 0);
            // An accepted token makes consumed at least 3; the lower bound of 1 keeps the loop
            // moving in any case.
            i += std::max(consumed, 1);
        } else if (MarkGlyph::IsMark(text, i)) {
            x = MarkGlyph::DrawMark(painter, x, y, text.mid(i, 2), 1, colour);
            i += 2;
        } else {
            switch (TextGlyph::IsText(text, i)) {
            case 3:
                y += int(h * 1.3);
                x = x0;
                // A control newline is one character, the written form two.
                i += text[i] == u'\n' ? 1 : 2;
                break;
            case 4:
                y += int(h * 1.3);
                x = x0;
                i += 2;
                break;
            default: {
                const int n = text[i].isHighSurrogate() && i + 1 < len ? 2 : 1;
                x = TextGlyph::DrawTextA(painter, x, y, text.mid(i, n));
                i += n;
                break;
            }
            }
        }
        // Wraps as soon as less than an average character width is left. The new line starts at
        // x0, so the horizontal alignment offset applies to the first line only.
        if (x + c > x0 + width) {
            y += h + 4;
            x = x0;
        }
    }
    painter->restore();
    // Measured from the band's top, so the vertical alignment offset counts too, as does an empty
    // line opened by a final break.
    return y - y0 + h;
}
