#include "quickindex.h"

#include <algorithm>

namespace {

size_t HashOf(std::string_view id)
{
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : id)
        hash = (hash ^ c) * 1099511628211ull;
    return size_t(hash ^ (hash >> 29));
}

} // namespace

// The slot holding the id, or the free slot where it would go.
size_t QuickIndex::Probe(std::string_view id) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = HashOf(id) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.key == 0 ||
            (slot.length == id.size() && std::string_view(m_arena).substr(slot.key - 1, slot.length) == id))
            return i;
    }
}

void QuickIndex::Grow(size_t count)
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(count, Slot{});
    for (const Slot &slot : old)
        if (slot.key)
            m_slots[Probe(std::string_view(m_arena).substr(slot.key - 1, slot.length))] = slot;
}

void QuickIndex::Reserve(size_t ids, size_t bytesPerId)
{
    // The ids' text too: grown by doubling, it would be copied over and over.
    m_arena.reserve(ids * bytesPerId);
    size_t count = 16;
    while (count < ids * 2)
        count *= 2;
    if (count > m_slots.size())
        Grow(count);
}

void QuickIndex::Set(std::string_view id, uint32_t offset)
{
    if ((m_size + 1) * 2 > m_slots.size())
        Grow(std::max<size_t>(16, m_slots.size() * 2));
    Slot &slot = m_slots[Probe(id)];
    if (slot.key == 0) {
        slot.key = uint32_t(m_arena.size() + 1);
        slot.length = uint32_t(id.size());
        m_arena.append(id);
        ++m_size;
    }
    slot.offset = offset;
}

int64_t QuickIndex::Find(std::string_view id) const
{
    if (m_slots.empty())
        return -1;
    const Slot &slot = m_slots[Probe(id)];
    return slot.key ? int64_t(slot.offset) : -1;
}

void QuickIndex::Clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_arena.clear();
    m_arena.shrink_to_fit();
    m_size = 0;
}
