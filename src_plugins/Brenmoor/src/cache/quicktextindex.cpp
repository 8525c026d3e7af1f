#include "quicktextindex.h"

#include <algorithm>
#include <cstring>
#include <thread>

void QuickTextIndex::Build(const char *records)
{
    Clear();
    if (!records)
        return;
    std::vector<const char *> starts;
    for (const char *record = records; *record; record += std::strlen(record) + 1)
        starts.push_back(record);
    if (starts.empty() || starts.size() >= GramTable::kMaxRecords)
        return;
    m_offsets.reserve(starts.size());
    for (const char *record : starts)
        m_offsets.push_back(uint32_t(record - records));
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    m_short.Build(starts, threads);
    m_long.Build(starts, threads);
}

void QuickTextIndex::Clear()
{
    m_short.Clear();
    m_long.Clear();
    m_offsets.clear();
    m_offsets.shrink_to_fit();
    m_recent.clear();
}

void QuickTextIndex::Note(uint32_t offset)
{
    const auto at = std::lower_bound(m_recent.begin(), m_recent.end(), offset);
    if (at == m_recent.end() || *at != offset)
        m_recent.insert(at, offset);
}

size_t QuickTextIndex::Bytes() const
{
    return m_short.Bytes() + m_long.Bytes() + (m_offsets.capacity() + m_recent.capacity()) * sizeof(uint32_t);
}

bool QuickTextIndex::Candidates(const char *records, std::string_view text, const std::vector<int> &fields,
                                const std::function<bool(const char *)> &visit) const
{
    if (!IsBuilt() || !records || !m_short.Answers(text.size()) || fields.empty() ||
        !std::all_of(fields.begin(), fields.end(), Covers))
        return false;
    GramTable::Cursor indexed = (m_long.IsBuilt() && m_long.Answers(text.size()) ? m_long : m_short).Find(text);
    const auto nextIndexed = [&] {
        const uint32_t ordinal = indexed.Next();
        return ordinal < m_offsets.size() ? m_offsets[ordinal] : UINT32_MAX;
    };
    uint32_t fromIndex = nextIndexed();
    auto recent = m_recent.begin();
    for (;;) {
        const uint32_t fromRecent = recent != m_recent.end() ? *recent : UINT32_MAX;
        const uint32_t offset = std::min(fromIndex, fromRecent);
        if (offset == UINT32_MAX)
            return true;
        if (fromIndex == offset)
            fromIndex = nextIndexed();
        if (fromRecent == offset)
            ++recent;
        if (!visit(records + offset))
            return true;
    }
}
