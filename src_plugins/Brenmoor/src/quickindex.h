// The index of the quick-lookup block: patient id (case-sensitive) to the
// address of the patient's record in the block. Blank records keep their
// entry; an append replaces it.
#pragma once

#include <QByteArray>

#include <map>

class QuickIndex {
public:
    // Find-or-insert, used by every writer that appends a record.
    char *&operator[](const QByteArray &id) { return m_map[id]; }
    char *Find(const QByteArray &id) const
    {
        const auto it = m_map.find(id);
        return it == m_map.end() ? nullptr : it->second;
    }
    void Clear() { m_map.clear(); }
    bool IsEmpty() const { return m_map.empty(); }
    size_t Size() const { return m_map.size(); }

private:
    std::map<QByteArray, char *> m_map;
};
