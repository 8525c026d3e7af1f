// Arrays of plain numbers written to the index files beside pat.dat: a
// 64-bit element count, then the elements as they lie in memory, padded with
// zeros to eight bytes so that the next array starts aligned where the file
// is mapped (the files are read back only by this program on this machine,
// see MappedIndexFile).
#pragma once

#include <QIODevice>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace IndexFileIO {

inline size_t PaddedLength(size_t length)
{
    return (length + 7) & ~size_t(7);
}

inline bool WriteBytes(QIODevice &file, const char *data, size_t length)
{
    static const char zeros[8] = {};
    const size_t padding = PaddedLength(length) - length;
    return (length == 0 || file.write(data, qint64(length)) == qint64(length)) &&
           (padding == 0 || file.write(zeros, qint64(padding)) == qint64(padding));
}

template <typename T>
bool WriteArray(QIODevice &file, const T *values, size_t count)
{
    const uint64_t stated = count;
    return WriteBytes(file, reinterpret_cast<const char *>(&stated), sizeof stated) &&
           WriteBytes(file, reinterpret_cast<const char *>(values), count * sizeof(T));
}

template <typename Array>
bool WriteArray(QIODevice &file, const Array &values)
{
    return WriteArray(file, values.data(), values.size());
}

} // namespace IndexFileIO
