// The blocked time of a paint as horizontal bands, each with its spans of
// x: the same area a region built rectangle by rectangle gives, at a cost
// that grows with the rectangles, not with their square.
#pragma once

#include <QRect>

#include <utility>
#include <vector>

class CBlockedBands
{
public:
    // The area that may be blocked: y from top to bottom (exclusive).
    CBlockedBands(int top, int bottom);

    // Adds the rectangle to the blocked area, or takes it away.
    void Apply(const QRect &rect, bool blocked);
    // The blocked area within the columns [left, right), as disjoint rectangles.
    std::vector<QRect> Rects(int left, int right) const;

private:
    using Span = std::pair<int, int>; // [first, second)
    struct Band {
        int top = 0, bottom = 0; // [top, bottom)
        std::vector<Span> spans;  // sorted, disjoint, not touching
    };
    // The index of the band that starts at y, splitting the one that holds it.
    size_t SplitAt(int y);
    static void Add(std::vector<Span> &spans, Span span);
    static void Remove(std::vector<Span> &spans, Span span);

    std::vector<Band> m_bands;
};
