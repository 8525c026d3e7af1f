// See visitkinds.h.
#include "visitkinds.h"

#include <algorithm>

// "2024-05-31 09:20:00" and patient "P7" give "2024-05-31,P7". Add and KindOf both build their key
// here, so the time of day never affects a match.
QByteArray CVisitKinds::Key(const QString &time, const QString &patient)
{
    return (time.left(10) + QLatin1Char(',') + patient).toUtf8();
}

// The view points into m_keys and is void once a further Add makes that block grow.
std::string_view CVisitKinds::KeyOf(const Entry &entry) const
{
    return std::string_view(m_keys.constData() + entry.at, entry.length);
}

void CVisitKinds::Add(const QString &time, const QString &patient, bool first)
{
    const QByteArray key = Key(time, patient);
    // The offset is the block's size before the append, which is where the new key will start.
    m_entries.push_back({uint32_t(m_keys.size()), uint32_t(key.size()), first});
    m_keys.append(key);
}

void CVisitKinds::Seal()
{
    // Equal keys stay in the order they came; the last of each run wins.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [this](const Entry &a, const Entry &b) { return KeyOf(a) < KeyOf(b); });
    // An entry is kept when its successor has another key, so a run of three equal keys leaves the
    // third. The bytes of dropped keys stay in m_keys, because the offsets of the kept entries
    // still refer to them.
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (i + 1 == m_entries.size() || KeyOf(m_entries[i]) != KeyOf(m_entries[i + 1]))
            kept.push_back(m_entries[i]);
    m_entries.swap(kept);
    m_entries.shrink_to_fit();
}

QString CVisitKinds::KindOf(const QString &time, const QString &patient) const
{
    const QByteArray wanted = Key(time, patient);
    const std::string_view key(wanted.constData(), size_t(wanted.size()));
    // lower_bound gives the first entry not below the key, which may belong to another visit,
    // hence the comparison that follows. It needs Seal to have run after the last Add.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                        [this](const Entry &entry, std::string_view k) { return KeyOf(entry) < k; });
    if (found == m_entries.end() || KeyOf(*found) != key)
        return {};
    return found->first ? QStringLiteral("初") : QStringLiteral("复");
}
