#include "directpixels.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

std::optional<CDirectPixels> CDirectPixels::Of(QPainter &p)
{
    QPaintDevice *device = p.device();
    if (!device || device->devType() != QInternal::Image
        || p.compositionMode() != QPainter::CompositionMode_SourceOver || p.opacity() != 1.0
        || p.testRenderHint(QPainter::Antialiasing))
        return std::nullopt;
    auto *image = static_cast<QImage *>(device);
    const QTransform t = p.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        || image->devicePixelRatio() != 1.0 || t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx())
        || t.dy() != qRound(t.dy()))
        return std::nullopt;
    CDirectPixels direct;
    // The painter holds the image unshared: its own buffer, without a detach.
    direct.bits = reinterpret_cast<QRgb *>(const_cast<uchar *>(image->constBits()));
    direct.stride = image->bytesPerLine() / qsizetype(sizeof(QRgb));
    direct.dx = qRound(t.dx());
    direct.dy = qRound(t.dy());
    direct.bounds = image->rect().translated(-direct.dx, -direct.dy);
    // A clip (a strip a scroll uncovered) is a few rectangles: written
    // part by part, where the raster engine clips each span of each line.
    if (!p.hasClipping()) {
        direct.parts.push_back(direct.bounds);
    } else {
        for (const QRect &rect : p.clipRegion())
            if (const QRect part = rect & direct.bounds; !part.isEmpty())
                direct.parts.push_back(part);
    }
    return direct;
}

void CDirectPixels::Fill(const QRect &rect, QRgb colour) const
{
    ForEachPart(rect, [&](const QRect &part) {
        if (part.width() <= 64) { // a block or its edge
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::fill_n(Row(y) + part.left(), part.width(), colour);
            return;
        }
        // One line filled, then copied: a copy moves whole vectors of
        // pixels where a fill of the whole viewport stores one at a time.
        const std::vector<QRgb> line(size_t(part.width()), colour);
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(Row(y) + part.left(), line.data(), line.size() * sizeof(QRgb));
    });
}

void CDirectPixels::Copy(const QPoint &at, const QImage &image) const
{
    ForEachPart(QRect(at, image.size()), [&](const QRect &part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y - at.y())) + (part.left() - at.x());
            std::memcpy(Row(y) + part.left(), from, size_t(part.width()) * sizeof(QRgb));
        }
    });
}
