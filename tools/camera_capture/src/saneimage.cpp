/*
 * Turns the raw bytes of one SANE frame into a QImage, and later into the pixel layout wanted for
 * the bitmap file. The frame's parameters are checked against the amount of data before a pixel is
 * touched, and a mismatch gives a null image. The second step runs at saving time and chooses by
 * the format that the first step gave the image.
 */
#include "saneimage.h"

#include "trace.h"

#include <climits>

namespace {

QImage::Format SaneImageFormat(const SANE_Parameters &p)
{
    if (p.format == SANE_FRAME_GRAY) {
        switch (p.depth) {
        case 1: return QImage::Format_Mono;
        case 8: return QImage::Format_Grayscale8;
        case 16: return QImage::Format_Grayscale16;
        default: return QImage::Format_Invalid;
        }
    }
    if (p.format == SANE_FRAME_RGB && p.depth == 8)
        return QImage::Format_RGB888;
    if (p.format == SANE_FRAME_RGB && p.depth == 16)
        return QImage::Format_RGBX64;
    return QImage::Format_Invalid;
}

// SANE's 16-bit RGB has no alpha word, which every 64-bit format of QImage has.
QImage SaneImageRgb16(const uchar *data, int width, int height, qint64 sourceRow)
{
    QImage image(width, height, QImage::Format_RGBX64);
    for (int y = 0; y < height; ++y) {
        // SANE delivers 16-bit samples in the machine's own byte order, so the words are taken as
        // they are. Rows start sourceRow bytes apart, which may be more than the 6 * width bytes
        // used.
        const auto *from = reinterpret_cast<const quint16 *>(data + y * sourceRow);
        auto *to = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            to[x] = QRgba64::fromRgba64(from[3 * x], from[3 * x + 1], from[3 * x + 2], 0xffff);
    }
    return image;
}

QList<QRgb> SaneImageGreyTable()
{
    QList<QRgb> table;
    for (int level = 0; level < 256; ++level)
        table.append(qRgb(level, level, level));
    return table;
}

} // namespace

QImage SaneFrameImage(const QList<SaneFrame> &frames)
{
    if (frames.size() != 1) {
        Trace("Glenwick: a three-pass image is not saved\n");
        return {};
    }
    const SANE_Parameters &p = frames.front().parameters;
    const QByteArray &data = frames.front().data;
    const QImage::Format format = SaneImageFormat(p);
    if (format == QImage::Format_Invalid) {
        Trace("Glenwick: frame format %d at %d bits is not saved\n", int(p.format), int(p.depth));
        return {};
    }
    const int width = p.pixels_per_line;
    const int channels = p.format == SANE_FRAME_RGB ? 3 : 1;
    const qint64 sourceRow = p.bytes_per_line;
    // A row has to hold its pixels: 100 RGB pixels at 8 bits need 300 bytes, 5 pixels at 1 bit
    // need (5 + 7) / 8 = 1. Passing this test also means sourceRow is at least 1, so the division
    // below cannot be by zero.
    if (width <= 0 || sourceRow < (qint64(width) * channels * p.depth + 7) / 8)
        return {};
    // Hand-held devices tell the height only by the data's end.
    const qint64 height = p.lines >= 0 ? p.lines : data.size() / sourceRow;
    // With 1000 bytes in rows of 300, an unknown height becomes 3 and the last 100 bytes are
    // dropped, while a stated height of 4 needs 1200 bytes and is refused.
    if (height <= 0 || height > INT_MAX || data.size() < height * sourceRow) {
        Trace("Glenwick: an incomplete image is not saved\n");
        return {};
    }
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    if (format == QImage::Format_RGBX64)
        return SaneImageRgb16(bytes, width, int(height), sourceRow);
    // This QImage constructor only borrows the frame's bytes; copy() gives the result its own, so
    // it can outlive the frames.
    QImage image = QImage(bytes, width, int(height), qsizetype(sourceRow), format).copy();
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});   // a set bit is black
    return image;
}

QImage BitmapReady(const QImage &image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
        return image;
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        // A grey level serves directly as the index, since entry n of the table is grey n. The
        // view borrows the bytes of grey, so it has to be copied before grey goes out of scope.
        QImage indexed(grey.constBits(), grey.width(), grey.height(), grey.bytesPerLine(), QImage::Format_Indexed8);
        indexed.setColorTable(SaneImageGreyTable());
        return indexed.copy();
    }
    default:
        // 16-bit colour is reduced to 8 bits per channel here.
        return image.convertToFormat(QImage::Format_RGB888);
    }
}
