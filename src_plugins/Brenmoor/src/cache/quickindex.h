// The index of the quick-lookup block: patient id (case-sensitive) to the
// offset of the patient's record in the block, so that it holds when the
// block moves. Blank records keep their entry; an append replaces it.
// Open addressing over one arena of id texts: a million ids cost two
// allocations instead of a million, which keeps a restart quick.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QuickIndex {
public:
    void Set(std::string_view id, uint32_t offset);
    void Set(const QByteArray &id, uint32_t offset) { Set(View(id), offset); }
    // -1 when the id has no record.
    int64_t Find(std::string_view id) const;
    int64_t Find(const QByteArray &id) const { return Find(View(id)); }
    void Reserve(size_t ids, size_t bytesPerId = 0);
    void Clear();
    bool IsEmpty() const { return m_size == 0; }
    size_t Size() const { return m_size; }

    // The index saved beside the block with the stamp of the block it
    // indexes, and read back only under the same stamp and when its own
    // checksum holds, so a restart skips a pass over every record.
    bool Save(const QString &path, const QByteArray &stamp) const;
    bool Load(const QString &path, const QByteArray &stamp);

private:
    struct Slot {
        uint32_t key = 0;      // 1 + offset of the id in the arena; 0: free
        uint32_t length = 0;
        uint32_t offset = 0;   // of the record in the block
    };
    static std::string_view View(const QByteArray &id) { return {id.constData(), size_t(id.size())}; }
    size_t Probe(std::string_view id) const;
    void Grow(size_t count);
    uint64_t Checksum() const;

    std::vector<Slot> m_slots;   // a power of two, at most half full
    std::string m_arena;
    size_t m_size = 0;
};
