// A saved index file mapped read-only, read from front to back: arrays are
// taken where they lie (kept mapped by whoever holds them) or copied. Every
// read checks the file's length, so a cut file fails instead of faulting.
#pragma once

#include "indexarray.h"
#include "indexfileio.h"

#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>

class MappedIndexFile
{
public:
    // False when the file is missing, empty or cannot be mapped.
    bool Open(const QString &path);

    // The next bytes, as IndexFileIO::WriteBytes wrote them, equal expected.
    bool Bytes(const char *expected, size_t length)
    {
        const char *at = Take(IndexFileIO::PaddedLength(length));
        return at && std::memcmp(at, expected, length) == 0;
    }
    template <typename T>
    bool View(IndexArray<T> &out)
    {
        const T *values = nullptr;
        size_t count = 0;
        if (!Array(values, count))
            return false;
        out = IndexArray<T>(m_mapping, values, count);
        return true;
    }
    template <typename Container>
    bool Copy(Container &out)
    {
        using T = typename Container::value_type;
        const T *values = nullptr;
        size_t count = 0;
        if (!Array(values, count))
            return false;
        out.assign(values, values + count);
        return true;
    }
    // The bytes of the file not read yet.
    size_t Left() const { return m_size - m_at; }

private:
    const char *Take(size_t length);
    template <typename T>
    bool Array(const T *&values, size_t &count)
    {
        const char *head = Take(sizeof(uint64_t));
        if (!head)
            return false;
        uint64_t stated = 0;
        std::memcpy(&stated, head, sizeof stated);
        if (stated > Left() / sizeof(T))
            return false;
        count = size_t(stated);
        values = reinterpret_cast<const T *>(Take(IndexFileIO::PaddedLength(count * sizeof(T))));
        return values != nullptr;
    }

    std::shared_ptr<const void> m_mapping;
    const char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_at = 0;
};
