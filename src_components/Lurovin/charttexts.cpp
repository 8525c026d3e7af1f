/*
 * Draws texts from a cache of laid-out static texts, keyed by the string. The draw methods all go
 * through Get, which measures and prepares a text on first use. None of them sets the painter's
 * font, so it must already match the one given here.
 */
#include "charttexts.h"

#include <QPainter>

namespace {

// A chart shows a few hundred distinct texts; past this the cache starts over.
constexpr qsizetype kMostEntries = 4096;

} // namespace

CChartTexts::CChartTexts(const QFont &font)
    : m_font(font)
    , m_metrics(font)
{
}

CChartTexts::Entry &CChartTexts::Get(const QString &text)
{
    auto it = m_entries.find(text);
    if (it != m_entries.end())
        return *it;
    // Clearing ends every reference handed out before, so an entry must be used before the next
    // Get.
    if (m_entries.size() >= kMostEntries)
        m_entries.clear();
    Entry entry;
    entry.width = m_metrics.horizontalAdvance(text);
    entry.text.setText(text);
    entry.text.setTextFormat(Qt::PlainText);
    entry.text.setPerformanceHint(QStaticText::AggressiveCaching);
    entry.text.prepare(QTransform(), m_font);
    return *m_entries.insert(text, std::move(entry));
}

QRect CChartTexts::DrawAt(QPainter &p, int x, int y, const QString &text)
{
    Entry &entry = Get(text);
    p.drawStaticText(x, y, entry.text);
    return QRect(x, y, entry.width, m_metrics.height());
}

void CChartTexts::DrawOnBaseline(QPainter &p, int x, int baseline, const QString &text)
{
    Entry &entry = Get(text);
    // Static text is placed by its top: baseline 50 with ascent 12 draws from 38.
    p.drawStaticText(QPointF(x, baseline - m_metrics.ascent()), entry.text);
}

void CChartTexts::DrawCentred(QPainter &p, const QRect &box, const QString &text)
{
    Entry &entry = Get(text);
    const QSizeF size = entry.text.size();
    // The offset turns negative for a text that is too big: 120 wide in a box of 100 starts 10
    // left of it.
    const QPointF at(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2);
    if (size.width() <= box.width() && size.height() <= box.height()) {
        p.drawStaticText(at, entry.text);
        return;
    }
    // Too big: cut at the box, as drawText does.
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.drawStaticText(at, entry.text);
    p.restore();
}
