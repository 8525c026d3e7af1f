// MarkGlyph: tick and cross marks.
#include "markglyph.h"

#include "drawhelpers.h"

#include <QFontMetrics>

// Recognises two-character marks inside a text and draws each as two strokes scaled to the
// painter's current font. The returned x is where the caller goes on drawing.
MarkGlyph::~MarkGlyph() = default;

int MarkGlyph::IsMark(const QString &text, int pos)
{
    return pos >= 0 && pos + 1 < text.size() && text[pos] == u'&' && (text[pos + 1] == u'y' || text[pos + 1] == u'n')
               ? 1 : 0;
}

int MarkGlyph::DrawMark(QPainter *p, int x, int y, const QString &mark, int penWidth, COLORREF colour)
{
    // Too short for a mark: nothing is drawn and x does not advance.
    if (mark.size() < 2)
        return x;
    const QFontMetrics fm(p->font());
    const int h = fm.height(), c = fm.averageCharWidth();
    p->save();
    p->setPen(pelloran::SolidPen(penWidth, ToQColor(colour)));
    if (mark[0] == u'&' && mark[1] == u'y') {
        pelloran::LineTo(p, x, y + h / 2, x + c / 2, y + h - 2);
        pelloran::LineTo(p, x + c / 2, y + h - 2, x + c + 2, y);
    } else if (mark[0] == u'&' && mark[1] == u'n') {
        pelloran::LineTo(p, x, y + 2, x + c, y + h);
        pelloran::LineTo(p, x, y + h - 1, x + c, y + 1);
    }
    p->restore();
    // The advance is the same for both marks, and also for a pair that drew nothing.
    return x + c + 3;
}
