/*
 * Keeps a range of y cut into stacked bands, each with its own list of blocked x spans. Apply
 * splits the bands at the rectangle's top and bottom so that it covers whole bands only, then
 * merges its columns into their spans or cuts them out; a later call overrides an earlier one.
 * Rects reads the result back, clipped to the wanted columns.
 */
#include "blockedbands.h"

#include <algorithm>

CBlockedBands::CBlockedBands(int top, int bottom)
{
    if (bottom > top)
        m_bands.push_back(Band{top, bottom, {}});
}

size_t CBlockedBands::SplitAt(int y)
{
    auto it = std::lower_bound(m_bands.begin(), m_bands.end(), y,
                               [](const Band &b, int at) { return b.bottom <= at; });
    // At or past the last bottom no band holds y; the size then serves Apply as the end index.
    if (it == m_bands.end())
        return m_bands.size();
    if (it->top >= y)
        return size_t(it - m_bands.begin());
    // Both halves keep the spans: [0, 100) split at 40 becomes [0, 40) and [40, 100), and the
    // lower one's index is returned.
    Band lower = *it;
    lower.top = y;
    it->bottom = y;
    const size_t index = size_t(it - m_bands.begin()) + 1;
    m_bands.insert(m_bands.begin() + qsizetype(index), std::move(lower));
    return index;
}

void CBlockedBands::Apply(const QRect &rect, bool blocked)
{
    if (rect.isEmpty() || m_bands.empty())
        return;
    const int top = std::max(rect.top(), m_bands.front().top);
    const int bottom = std::min(rect.top() + rect.height(), m_bands.back().bottom);
    if (top >= bottom)
        return;
    const size_t first = SplitAt(top);
    // This split lies below top, so it inserts after first and leaves that index valid.
    const size_t end = SplitAt(bottom);
    const Span span{rect.left(), rect.left() + rect.width()};
    for (size_t i = first; i < end; ++i) {
        if (blocked)
            Add(m_bands[i].spans, span);
        else
            Remove(m_bands[i].spans, span);
    }
}

void CBlockedBands::Add(std::vector<Span> &spans, Span span)
{
    // Spans that meet or touch the new one merge with it.
    auto from = std::lower_bound(spans.begin(), spans.end(), span.first,
                                 [](const Span &s, int x) { return s.second < x; });
    auto to = from;
    while (to != spans.end() && to->first <= span.second) {
        // Adding [20, 30) to [10, 20) and [30, 40) leaves the single span [10, 40).
        span.first = std::min(span.first, to->first);
        span.second = std::max(span.second, to->second);
        ++to;
    }
    from = spans.erase(from, to);
    spans.insert(from, span);
}

void CBlockedBands::Remove(std::vector<Span> &spans, Span span)
{
    std::vector<Span> kept;
    kept.reserve(spans.size() + 1);
    for (const Span &s : spans) {
        if (s.second <= span.first || s.first >= span.second) {
            kept.push_back(s);
            continue;
        }
        // A span can leave a piece on both sides: [10, 40) without [20, 30) gives [10, 20) and
        // [30, 40).
        if (s.first < span.first)
            kept.push_back({s.first, span.first});
        if (s.second > span.second)
            kept.push_back({span.second, s.second});
    }
    spans.swap(kept);
}

std::vector<QRect> CBlockedBands::Rects(int left, int right) const
{
    std::vector<QRect> rects;
    for (const Band &band : m_bands) {
        for (const Span &s : band.spans) {
            const int l = std::max(s.first, left), r = std::min(s.second, right);
            if (l < r)
                rects.emplace_back(l, band.top, r - l, band.bottom - band.top);
        }
    }
    return rects;
}
