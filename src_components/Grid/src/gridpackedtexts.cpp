/*
 * Packs a row's texts and names into one buffer and reads single parts back without unpacking the
 * rest. Pack writes the head and the bytes; Text and Name both read through PackedPart, where the
 * n names follow the n texts. The words are stored in the machine's own byte order.
 */
#include "gridpackedtexts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace GridPackedTexts {

namespace {

// Layout: uint16 columns n, uint16 ends[2n] (texts, then names), the bytes.
uint16_t PackedWord(const QByteArray &packed, int at)
{
    uint16_t word = 0;
    // Copied rather than cast, so the read does not depend on the buffer's alignment.
    std::memcpy(&word, packed.constData() + at * sizeof(uint16_t), sizeof(word));
    return word;
}

QString PackedPart(const QByteArray &packed, int part)
{
    if (packed.isEmpty())
        return QString();
    const int columns = PackedWord(packed, 0);
    if (part < 0 || part >= 2 * columns)
        return QString();
    const int data = int(sizeof(uint16_t)) * (1 + 2 * columns);
    // Ends count from the first data byte. Texts "ab" and "c" without names give the words 2, 2,
    // 3, 3, 3, so part 1 runs from 2 to 3.
    const int begin = part == 0 ? 0 : PackedWord(packed, part);
    const int end = PackedWord(packed, part + 1);
    return end > begin ? QString::fromUtf8(packed.constData() + data + begin, end - begin) : QString();
}

} // namespace

QByteArray Pack(const QStringList &texts, const QStringList &names)
{
    const qsizetype columns = std::max(texts.size(), names.size());
    if (columns == 0 || columns > std::numeric_limits<uint16_t>::max() / 2)
        return QByteArray();
    QByteArray bytes;
    std::vector<uint16_t> words;
    words.reserve(size_t(1 + 2 * columns));
    words.push_back(uint16_t(columns));
    for (const QStringList *list : {&texts, &names}) {
        for (qsizetype col = 0; col < columns; ++col) {
            if (col < list->size())
                bytes += list->at(col).toUtf8();
            // An end must fit 16 bits; a longer row is refused whole, not cut.
            if (bytes.size() > std::numeric_limits<uint16_t>::max())
                return QByteArray();
            words.push_back(uint16_t(bytes.size()));
        }
    }
    QByteArray packed(reinterpret_cast<const char *>(words.data()), qsizetype(words.size() * sizeof(uint16_t)));
    packed += bytes;
    packed.squeeze();
    return packed;
}

QString Text(const QByteArray &packed, int col)
{
    return PackedPart(packed, col);
}

QString Name(const QByteArray &packed, int col)
{
    if (packed.isEmpty() || col < 0)
        return QString();
    return PackedPart(packed, PackedWord(packed, 0) + col);
}

} // namespace GridPackedTexts
