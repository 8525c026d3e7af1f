// The index of the quick-lookup block: patient id (case-sensitive) to the
// offset of the patient's record in the block, so that it holds when the
// block moves. Blank records keep their entry; an append replaces it.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>

class QuickIndex {
public:
    void Set(const QByteArray &id, uint32_t offset) { m_map[id] = offset; }
    // -1 when the id has no record.
    int64_t Find(const QByteArray &id) const
    {
        const auto it = m_map.find(id);
        return it == m_map.end() ? -1 : int64_t(it->second);
    }
    void Clear() { m_map.clear(); }
    bool IsEmpty() const { return m_map.empty(); }
    size_t Size() const { return m_map.size(); }

private:
    std::map<QByteArray, uint32_t> m_map;
};
