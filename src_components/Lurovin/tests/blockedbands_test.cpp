// The blocked area built band by band covers exactly what a region built
// rectangle by rectangle covers, in the order the chart applies them
// (blocked, then freed again, then blocked within the freed part).
#include "blockedbands.h"

#include <QRegion>

#include <gtest/gtest.h>

namespace {

// Checks CBlockedBands against QRegion, which serves as the reference. Each case is a list of
// rectangles to block or free, given to both in the same order, because a later one overrides an
// earlier one where they meet. The region is then clipped to the test area and compared with the
// rectangles the bands return, first by coverage and then by total area.
struct Op {
    QRect rect;
    bool blocked;
};

QRegion AsRegion(const std::vector<QRect> &rects)
{
    QRegion region;
    for (const QRect &r : rects)
        region += r;
    return region;
}

TEST(BlockedBands, CoverWhatARegionCovers)
{
    const struct {
        const char *name;
        std::vector<Op> ops;
    } cases[] = {
        {"nothing", {}},
        {"lunch over all rows", {{QRect(300, 60, 60, 400), true}}},
        {"a row freed in the middle of lunch",
         {{QRect(300, 60, 60, 400), true}, {QRect(280, 120, 100, 31), false}}},
        {"a blocked row and a free slot in it, then blocked again in part",
         {{QRect(100, 151, 900, 59), true},
          {QRect(200, 151, 300, 59), false},
          {QRect(250, 151, 20, 59), true}}},
        {"touching and overlapping spans merge",
         {{QRect(100, 60, 50, 31), true}, {QRect(150, 60, 50, 31), true}, {QRect(120, 60, 200, 31), true}}},
        {"rows cut at odd heights, reaching past the area",
         {{QRect(10, 0, 30, 1000), true}, {QRect(0, 75, 500, 13), false}, {QRect(20, 80, 5, 2), true}}},
        {"empty rectangles change nothing",
         {{QRect(100, 60, 0, 31), true}, {QRect(100, 60, -5, 31), true}, {QRect(300, 60, 60, 400), true},
          {QRect(310, 60, 0, 400), false}}},
    };
    // Spans that begin at 100 lose five pixels to this left edge: the merging case covers x 105 to
    // 319, so 215 by 31 pixels.
    const int top = 60, bottom = 460, left = 105, right = 1000;
    for (const auto &c : cases) {
        CBlockedBands bands(top, bottom);
        QRegion expected;
        for (const Op &op : c.ops) {
            bands.Apply(op.rect, op.blocked);
            if (op.blocked)
                expected += op.rect;
            else
                expected -= op.rect;
        }
        expected &= QRect(left, top, right - left, bottom - top);
        const std::vector<QRect> rects = bands.Rects(left, right);
        EXPECT_EQ(AsRegion(rects), expected) << c.name;
        // A union hides overlaps, so the plain sums are compared as well. The row freed in lunch
        // leaves 60 * 400 - 60 * 31 = 22140 pixels.
        int area = 0, expectedArea = 0;
        for (const QRect &r : rects)
            area += r.width() * r.height();
        for (const QRect &r : expected)
            expectedArea += r.width() * r.height();
        EXPECT_EQ(area, expectedArea) << c.name << ": the rectangles overlap";
    }
}

} // namespace
