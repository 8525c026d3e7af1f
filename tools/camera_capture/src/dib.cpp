// The bitmap rules: row length, colour-table size and the file layout.
#include "dib.h"

#include <QFile>
#include <QtEndian>

#include <climits>
#include <cstring>

namespace {

qint32 DibHeaderInt32(const uchar *header, int offset)
{
    return qFromLittleEndian<qint32>(header + offset);
}

quint16 DibHeaderUInt16(const uchar *header, int offset)
{
    return qFromLittleEndian<quint16>(header + offset);
}

} // namespace

CDIB::CDIB() = default;

CDIB::~CDIB()
{
    Free();
}

// At 24 bits a width of 5 gives 15 bytes, padded to 16; at 1 bit a width of 33 gives 5 bytes,
// padded to 8.
qint64 CDIB::RowLengthFor(qint64 width, int bitCount)
{
    const qint64 bytes = (width * bitCount + 7) / 8;
    return (bytes + 3) / 4 * 4;
}

int CDIB::ColourEntriesFor(int bitCount)
{
    switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void CDIB::Free()
{
    // The row pointers lead into m_buffer, so both have to be emptied together.
    m_buffer.clear();
    m_rows.clear();
    m_width = m_height = m_rowLength = m_bitCount = 0;
}

bool CDIB::CreateFromPackedDib(const QByteArray &packed)
{
    // The old bitmap goes first, so a refused block leaves this object empty and not with its
    // former picture.
    Free();
    if (packed.size() < kHeaderSize)
        return false;
    const auto *header = reinterpret_cast<const uchar *>(packed.constData());
    const int bitCount = DibHeaderUInt16(header, 14);
    const qint32 compression = DibHeaderInt32(header, 16);
    if (compression != 0 || (bitCount >= 15 && bitCount != 24))
        return false;
    if (!AllocateFromHeader(header))
        return false;
    // A driver's block shorter than its own header says is not read past its end.
    if (packed.size() < m_buffer.size()) {
        Free();
        return false;
    }
    // AllocateFromHeader has already copied the header, so only the colour table and rows follow
    // here. Bytes beyond the computed size are ignored.
    const qsizetype rest = m_buffer.size() - kHeaderSize;
    std::memcpy(m_buffer.data() + kHeaderSize, packed.constData() + kHeaderSize, size_t(rest));
    return true;
}

bool CDIB::AllocateFromHeader(const uchar *header)
{
    const qint32 width = DibHeaderInt32(header, 4);
    const qint32 height = DibHeaderInt32(header, 8);
    const int bitCount = DibHeaderUInt16(header, 14);
    // Top-down bitmaps (negative height) are not taken.
    if (width <= 0 || height <= 0)
        return false;
    const qint64 rowLength = RowLengthFor(width, bitCount);
    const int entries = ColourEntriesFor(bitCount);
    // Counted in 64 bits because 40000 x 40000 at 24 bits comes to 4,800,000,040 bytes, more than
    // an int holds. Such a bitmap is refused before any member changes.
    const qint64 size = kHeaderSize + 4LL * entries + rowLength * height;
    if (rowLength > INT_MAX || size > INT_MAX)
        return false;
    m_buffer.resize(qsizetype(size));
    std::memcpy(m_buffer.data(), header, kHeaderSize);
    m_width = width;
    m_height = height;
    m_bitCount = bitCount;
    m_rowLength = int(rowLength);
    uchar *pixels = reinterpret_cast<uchar *>(m_buffer.data()) + kHeaderSize + 4 * entries;
    m_rows.resize(size_t(height));
    // Rows are stored bottom-up: with height 3, entry 0 points at stored row 2 and entry 2 at
    // stored row 0. The pointers hold only while m_buffer keeps its memory.
    for (int i = 0; i < height; ++i)
        m_rows[size_t(i)] = pixels + qint64(height - 1 - i) * rowLength;
    return true;
}

bool CDIB::SaveFile(const QString &path, int kind) const
{
    // The path is opened before the kind is looked at, so a refused kind or an empty bitmap
    // returns false and still leaves a file of zero length.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.close();
    if (kind != BmpFile)
        return false;
    return WriteBmp(path);
}

bool CDIB::WriteBmp(const QString &path) const
{
    if (m_buffer.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    uchar fileHeader[14] = {'B', 'M'};
    // The file header has the total size at byte 2 and the offset of the pixels at byte 10. The
    // offset is 54 for 24 bits and 54 + 4 * 256 = 1078 for 8 bits.
    qToLittleEndian<quint32>(quint32(m_buffer.size() + 14), fileHeader + 2);
    qToLittleEndian<quint32>(quint32(54 + 4 * ColourEntriesFor(m_bitCount)), fileHeader + 10);
    // The flush belongs to the test because a full disk may show only when the buffered bytes are
    // written out.
    const bool written = file.write(reinterpret_cast<const char *>(fileHeader), 14) == 14
                         && file.write(m_buffer) == m_buffer.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}
