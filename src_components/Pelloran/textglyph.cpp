// TextGlyph: character kinds and drawing one character.
#include "textglyph.h"

#include "glyphmanager.h"
#include "glyphview.h"
#include "page.h"

#include <QFontMetrics>
#include <QPainter>

TextGlyph::~TextGlyph() = default;

int TextGlyph::IsText(const QString &text, int pos)
{
    if (pos < 0 || pos >= text.size())
        return 0;
    const char16_t b = text[pos].unicode();
    if (b >= 0x80 || b == 0)
        return 2;
    if (b == u'\r')
        return 4;
    if (b == u'\n')
        return 3;
    if (b == u'\\' && pos + 1 < text.size() && text[pos + 1] == u'n')
        return 3;
    return 1;
}

int TextGlyph::DrawTextA(QPainter *painter, int x, int &y, const QString &piece)
{
    // Without a current view there is no paper to keep the text out of.
    if (CGlyphView *view = GlyphManager::Instance()->GetCurrentView())
        if (Page *page = view->GetPage())
            y = page->GetTopInPaper(y);
    const int kind = IsText(piece, 0);
    if (kind != 1 && kind != 2)
        return x;
    const QFontMetrics fm(painter->font());
    painter->drawText(x, y + fm.ascent(), piece);
    return x + fm.horizontalAdvance(piece);
}
