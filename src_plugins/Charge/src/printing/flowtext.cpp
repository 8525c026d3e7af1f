// Flowing text on a printed page.
#include "flowtext.h"

#include <QFontMetrics>
#include <QPainter>

// Lines that lie wholly above the page are laid out but not drawn, so a caller can replay a text
// from above the page top. On false, line stays on the last line that fitted.
bool DrawFlowText(QPainter &painter, const QString &text, QRect &line, const QRect &page)
{
    const QFontMetrics metrics(painter.font(), painter.device());
    const int widest = metrics.maxWidth();
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const int left = line.right() + 1;
        int end = i;
        bool newLine = false;
        bool full = false;
        while (end < n) {
            if (text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n')) {
                newLine = true;
                break;
            }
            const int width = metrics.horizontalAdvance(text.mid(i, end - i + 1));
            // Wraps once less than the widest character would remain: with the edge at 500, widest
            // 20 and a segment reaching 481, 19 is left, so the character at end goes to the next
            // line.
            if (page.right() + 1 - (left + width) < widest) {
                full = true;
                // A line that cannot hold one character still takes one, or nothing would ever move.
                if (end == i && left <= page.left())
                    ++end;
                break;
            }
            ++end;
        }
        const QString segment = text.mid(i, end - i);
        const int width = full ? page.right() + 1 - left : metrics.horizontalAdvance(segment);
        const QRect drawn(left, line.top(), qMax(width, 0), line.height());
        if (!segment.isEmpty() && page.top() < line.bottom())
            painter.drawText(drawn, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, segment);
        line.setLeft(left);
        line.setRight(left + qMax(width, 0) - 1);
        // Skips both characters of CR LF. After a wrap nothing is skipped, so the character that
        // did not fit starts the next line.
        i = end + (newLine ? 2 : 0);
        if (newLine || full) {
            if (line.bottom() + line.height() > page.bottom())
                return false;
            line.translate(0, line.height());
            line.setLeft(page.left());
            line.setRight(page.left() - 1);
        }
    }
    return true;
}
