// CDIB: one device-independent bitmap held in the packed layout of the
// bitmap file format (40-byte info header, colour table, rows bottom-up),
// taken from a capture source and written out as a .bmp file.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class CDIB {
public:
    enum FileKind { BmpFile = 0 };

    CDIB();
    virtual ~CDIB();
    CDIB(const CDIB &) = delete;
    CDIB &operator=(const CDIB &) = delete;

    // Takes a packed bitmap: uncompressed, 1 to 8 or 24 bits per pixel.
    // Anything else, or a block shorter than its header says, is refused.
    bool CreateFromPackedDib(const QByteArray &packed);
    // Creates (or empties) the file first; only BmpFile is written.
    bool SaveFile(const QString &path, int kind) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitCount() const { return m_bitCount; }
    int RowLength() const { return m_rowLength; }
    // Bytes of the header, colour table and rows.
    qint64 ImageSize() const { return m_buffer.size(); }

    // Row bytes rounded up to whole bytes, then to a multiple of four.
    static qint64 RowLengthFor(qint64 width, int bitCount);
    static int ColourEntriesFor(int bitCount);

    static constexpr int kHeaderSize = 40;

private:
    bool AllocateFromHeader(const uchar *header);
    bool WriteBmp(const QString &path) const;
    void Free();

    QByteArray m_buffer;
    std::vector<uchar *> m_rows;   // entry i: the i-th row from the top
    int m_width = 0;
    int m_height = 0;
    int m_rowLength = 0;
    int m_bitCount = 0;
};
