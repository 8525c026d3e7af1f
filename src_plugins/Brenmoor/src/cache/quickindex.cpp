/*
 * Maps id texts to 32-bit offsets in a hash table with linear probing, whose slots point into one
 * string holding the ids end to end. Set and Find both go through Probe, which relies on free
 * slots to end its search, so Set grows the table before probing. Saving writes the slots and the
 * arena as they lie in memory, and loading accepts them only after the stamp, the table's shape
 * and a checksum agree.
 */
#include "quickindex.h"

#include "bytehash.h"
#include "indexfileio.h"
#include "mappedindexfile.h"

#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

constexpr char kIdsMagic[] = "Q8IDINDEX1";

size_t HashOf(std::string_view id)
{
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    for (unsigned char c : id)
        hash = (hash ^ c) * 1099511628211ull;
    // Folds the high bits down, because Probe's mask keeps only the low ones.
    return size_t(hash ^ (hash >> 29));
}

} // namespace

// The slot holding the id, or the free slot where it would go.
size_t QuickIndex::Probe(std::string_view id) const
{
    // The mask needs a power-of-two size and at least one slot: Find tests for an empty table and
    // Set grows it first.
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
    // Only slots move. Their keys are arena positions, so the id texts stay put, but each slot's
    // place depends on the mask and must be probed again.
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
    // Doubling keeps the power of two: 100 ids take 16 to 256, since 128 is still below 200.
    while (count < ids * 2)
        count *= 2;
    if (count > m_slots.size())
        Grow(count);
}

void QuickIndex::Set(std::string_view id, uint32_t offset)
{
    // With 16 slots the ninth id makes 18 > 16 and doubles the table. Growing must come before the
    // reference to a slot is taken.
    if ((m_size + 1) * 2 > m_slots.size())
        Grow(std::max<size_t>(16, m_slots.size() * 2));
    Slot &slot = m_slots[Probe(id)];
    if (slot.key == 0) {
        // Keys are one-based so that 0 can mean free: after a first id of three bytes (key 1), the
        // next gets key 4.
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

uint64_t QuickIndex::Checksum() const
{
    const uint64_t slotHash = HashBytes(reinterpret_cast<const char *>(m_slots.data()), m_slots.size() * sizeof(Slot), 4);
    return slotHash ^ (HashBytes(m_arena.data(), m_arena.size(), 4) * 31) ^ (uint64_t(m_size) << 1);
}

bool QuickIndex::Save(const QString &path, const QByteArray &stamp) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const uint64_t header[] = {uint64_t(m_size), Checksum()};
    return IndexFileIO::WriteBytes(file, kIdsMagic, sizeof kIdsMagic) &&
           IndexFileIO::WriteArray(file, stamp.constData(), size_t(stamp.size())) &&
           IndexFileIO::WriteArray(file, header, std::size(header)) && IndexFileIO::WriteArray(file, m_slots) &&
           IndexFileIO::WriteArray(file, m_arena) && file.commit();
}

bool QuickIndex::Load(const QString &path, const QByteArray &stamp)
{
    Clear();
    MappedIndexFile file;
    std::string savedStamp;
    std::vector<uint64_t> header;
    bool sound = file.Open(path) && file.Bytes(kIdsMagic, sizeof kIdsMagic) && file.Copy(savedStamp) &&
                 savedStamp == stamp.toStdString() && file.Copy(header) && header.size() == 2 &&
                 file.Copy(m_slots) && file.Copy(m_arena);
    // A power of two at most half full, as Set keeps it.
    sound = sound && m_slots.size() >= 16 && (m_slots.size() & (m_slots.size() - 1)) == 0 &&
            header[0] * 2 <= m_slots.size();
    // Checksum mixes in m_size, so the count must be restored before the comparison.
    m_size = sound ? size_t(header[0]) : 0;
    if (!sound || Checksum() != header[1]) {
        Clear();
        return false;
    }
    return true;
}
