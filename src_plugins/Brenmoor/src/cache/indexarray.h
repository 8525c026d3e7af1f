// An array of a saved index: built in memory, or used where it lies in the
// mapped index file (which it keeps mapped), so a restart neither copies nor
// clears it. Read-only once made.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

template <typename T>
class IndexArray
{
public:
    IndexArray() = default;
    explicit IndexArray(std::vector<T> owned)
        : m_owned(std::move(owned)), m_data(m_owned.data()), m_size(m_owned.size())
    {
    }
    IndexArray(std::shared_ptr<const void> mapping, const T *data, size_t size)
        : m_mapping(std::move(mapping)), m_data(data), m_size(size)
    {
    }
    IndexArray(IndexArray &&other) noexcept { *this = std::move(other); }
    IndexArray &operator=(IndexArray &&other) noexcept
    {
        if (this != &other) {
            m_owned = std::move(other.m_owned);   // the buffer moves with it: m_data stays valid
            m_mapping = std::move(other.m_mapping);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    IndexArray(const IndexArray &) = delete;
    IndexArray &operator=(const IndexArray &) = delete;

    const T *data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T &operator[](size_t i) const { return m_data[i]; }
    const T &back() const { return m_data[m_size - 1]; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    size_t Bytes() const { return m_size * sizeof(T); }

private:
    std::vector<T> m_owned;
    std::shared_ptr<const void> m_mapping;
    const T *m_data = nullptr;
    size_t m_size = 0;
};
