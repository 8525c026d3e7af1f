// Shared value helpers of the page engine.
#include "glyphtypes.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

// Converts colours, joins rectangles, builds fonts, counts GB2312 bytes and tells printing from
// screen drawing, without keeping any state.
QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void CRect::UnionRect(const CRect &a, const CRect &b)
{
    SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

QFont EngineFont(int pixelHeight, bool bold, bool italic, bool underline)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only pixel sizes above zero, so smaller requests become 1.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

int GbCharBytes(QChar c)
{
    return c.unicode() >= 0x80 ? 2 : 1;
}

int GbByteLength(const QString &text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        n += GbCharBytes(text[i]);
    }
    return n;
}

bool IsPrinting(const QPainter *painter)
{
    if (!painter || !painter->device())
        return false;
    if (painter->device()->devType() == QInternal::Printer)
        return true;
    // A PDF can also be written through a device that is not a printer, so the engine type is
    // checked as well.
    const QPaintEngine *engine = painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}
