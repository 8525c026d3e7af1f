#include "saneimage.h"

#include "dib.h"
#include "trace.h"

#include <QtEndian>

namespace {

int SaneImageBitCount(const SANE_Parameters &p)
{
    if (p.format == SANE_FRAME_GRAY && (p.depth == 1 || p.depth == 8))
        return p.depth;
    if (p.format == SANE_FRAME_RGB && p.depth == 8)
        return 24;
    return 0;
}

QByteArray SaneImageHeader(int width, int height, int bitCount, qint64 rowLength)
{
    QByteArray header(CDIB::kHeaderSize, '\0');
    auto *h = reinterpret_cast<uchar *>(header.data());
    qToLittleEndian<qint32>(CDIB::kHeaderSize, h);
    qToLittleEndian<qint32>(width, h + 4);
    qToLittleEndian<qint32>(height, h + 8);
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(quint16(bitCount), h + 14);
    qToLittleEndian<quint32>(quint32(rowLength * height), h + 20);
    return header;
}

QByteArray SaneImageGreyTable(int entries)
{
    QByteArray table;
    for (int i = 0; i < entries; ++i) {
        const char level = char(i * 255 / (entries - 1));
        table.append(level).append(level).append(level).append('\0');
    }
    return table;
}

// SANE lineart marks black with a set bit; the grey table has black at 0.
void SaneImageCopyRow(const uchar *from, uchar *to, int width, int bitCount)
{
    if (bitCount == 24) {
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    } else if (bitCount == 8) {
        std::copy(from, from + width, to);
    } else {
        const int bytes = (width + 7) / 8;
        for (int i = 0; i < bytes; ++i)
            to[i] = uchar(~from[i]);
        if (width % 8)
            to[bytes - 1] &= uchar(0xFF << (8 - width % 8));
    }
}

} // namespace

QByteArray PackSaneImage(const QList<SaneFrame> &frames)
{
    if (frames.size() != 1) {
        Trace("Glenwick: a three-pass image is not saved\n");
        return {};
    }
    const SANE_Parameters &p = frames.front().parameters;
    const QByteArray &data = frames.front().data;
    const int bitCount = SaneImageBitCount(p);
    if (bitCount == 0) {
        Trace("Glenwick: frame format %d at %d bits is not saved\n", int(p.format), int(p.depth));
        return {};
    }
    const int width = p.pixels_per_line;
    const qint64 sourceRow = p.bytes_per_line;
    const qint64 neededRow = (qint64(width) * bitCount + 7) / 8;
    if (width <= 0 || sourceRow < neededRow)
        return {};
    // Hand-held devices tell the height only by the data's end.
    const qint64 height = p.lines >= 0 ? p.lines : data.size() / sourceRow;
    if (height <= 0 || data.size() < height * sourceRow) {
        Trace("Glenwick: an incomplete image is not saved\n");
        return {};
    }
    const qint64 rowLength = CDIB::RowLengthFor(width, bitCount);
    const int entries = CDIB::ColourEntriesFor(bitCount);
    QByteArray packed = SaneImageHeader(width, int(height), bitCount, rowLength);
    packed.append(SaneImageGreyTable(entries));
    const qsizetype pixelsAt = packed.size();
    packed.append(QByteArray(qsizetype(rowLength * height), '\0'));
    const auto *source = reinterpret_cast<const uchar *>(data.constData());
    auto *pixels = reinterpret_cast<uchar *>(packed.data()) + pixelsAt;
    for (qint64 y = 0; y < height; ++y)
        SaneImageCopyRow(source + y * sourceRow, pixels + (height - 1 - y) * rowLength, width, bitCount);
    return packed;
}
