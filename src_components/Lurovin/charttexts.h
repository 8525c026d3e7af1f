// The chart's texts in one font, laid out once: a paint draws the same few
// titles, hours and marks hundreds of times, and laying a text out again
// for each costs more than drawing it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>

class QPainter;

class CChartTexts
{
public:
    explicit CChartTexts(const QFont &font);

    const QFont &Font() const { return m_font; }
    const QFontMetrics &Metrics() const { return m_metrics; }
    int Width(const QString &text) { return Get(text).width; }
    // The text with its top-left at (x, y), as drawText(rect, AlignLeft |
    // AlignTop | TextSingleLine) puts it; returns its box. The painter's
    // font must be Font().
    QRect DrawAt(QPainter &p, int x, int y, const QString &text);
    // The text centred in box, as drawText(box, AlignCenter | TextSingleLine) puts it.
    void DrawCentred(QPainter &p, const QRect &box, const QString &text);
    // The text starting at x on the baseline, as drawText(x, baseline) puts it.
    void DrawOnBaseline(QPainter &p, int x, int baseline, const QString &text);

private:
    struct Entry {
        int width = 0;
        QStaticText text;
    };
    Entry &Get(const QString &text);

    QFont m_font;
    QFontMetrics m_metrics;
    QHash<QString, Entry> m_entries;
};
