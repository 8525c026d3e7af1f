// Text drawn on a printed page as it flows: from where the previous text on
// the line ended, wrapping at the page's right edge and at CR LF, and never
// below the page's bottom.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

// line: in, the current line (its right edge is where the previous text
// ended); out, where this text ended. False when the rest passed the page bottom.
bool DrawFlowText(QPainter &painter, const QString &text, QRect &line, const QRect &page);
