// The pixels a painter writes straight into: a 32-bit image, opaque and
// aliased, moved at most by whole pixels, written part by part of the
// painter's clip. Drawn there by hand, the checker, the scale's lines and
// the blocks cost their pixels, where the raster engine spends a span (and
// for a tall fill a round trip to its threads) per line of each.
#pragma once

#include <QImage>
#include <QRect>

#include <optional>
#include <vector>

class QPainter;

struct CDirectPixels {
    QRgb *bits = nullptr;
    qsizetype stride = 0; // in pixels
    QRect bounds;         // in the painter's coordinates
    int dx = 0, dy = 0;
    // What the painter may write: the rectangles of its clip within bounds.
    std::vector<QRect> parts;

    // The painter's pixels; none when it may not be written by hand.
    static std::optional<CDirectPixels> Of(QPainter &p);

    // Row y, indexed by the painter's x.
    QRgb *Row(int y) const { return bits + (y + dy) * stride + dx; }
    // f for each part of rect the painter may write.
    template <typename F>
    void ForEachPart(const QRect &rect, F &&f) const
    {
        for (const QRect &part : parts)
            if (const QRect in = rect & part; !in.isEmpty())
                f(in);
    }
    // The pixels fillRect(rect, colour) gives for an opaque colour.
    void Fill(const QRect &rect, QRgb colour) const;
    // The pixels drawImage(at, image) gives for an opaque image of the same format.
    void Copy(const QPoint &at, const QImage &image) const;
};
