// Arrays of plain numbers written to and read from the index file beside
// pat.dat: a 64-bit element count, then the elements as they lie in memory
// (the file is read back only by this program on this machine).
#pragma once

#include <QIODevice>

#include <cstdint>
#include <vector>

namespace IndexFileIO {

template <typename T>
bool WriteArray(QIODevice &file, const std::vector<T> &values)
{
    const uint64_t count = values.size();
    return file.write(reinterpret_cast<const char *>(&count), sizeof count) == qint64(sizeof count) &&
           (values.empty() || file.write(reinterpret_cast<const char *>(values.data()), qint64(count * sizeof(T))) ==
                                  qint64(count * sizeof(T)));
}

template <typename T>
bool ReadArray(QIODevice &file, std::vector<T> &values)
{
    uint64_t count = 0;
    if (file.read(reinterpret_cast<char *>(&count), sizeof count) != qint64(sizeof count) ||
        count * sizeof(T) > uint64_t(file.size() - file.pos()))
        return false;
    values.resize(size_t(count));
    return values.empty() ||
           file.read(reinterpret_cast<char *>(values.data()), qint64(count * sizeof(T))) == qint64(count * sizeof(T));
}

} // namespace IndexFileIO
