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
    for (GramTable *table : {&m_one, &m_two, &m_short, &m_long})
        table->Build(starts, threads);
}

void QuickTextIndex::Clear()
{
    for (GramTable *table : {&m_one, &m_two, &m_short, &m_long})
        table->Clear();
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
    return m_one.Bytes() + m_two.Bytes() + m_short.Bytes() + m_long.Bytes() + (m_offsets.capacity() + m_recent.capacity()) * sizeof(uint32_t);
}

const GramTable &QuickTextIndex::TableFor(std::string_view text) const
{
    if (m_long.IsBuilt() && m_long.Answers(text.size()))
        return m_long;
    if (m_short.Answers(text.size()))
        return m_short;
    return text.size() == 2 ? m_two : m_one;
}

bool QuickTextIndex::Candidates(const char *records, std::string_view text, const std::vector<int> &fields,
                                const std::function<bool(const char *)> &visit) const
{
    if (!IsBuilt() || !records || text.empty() || fields.empty() || !std::all_of(fields.begin(), fields.end(), Covers))
        return false;
    const GramTable &table = TableFor(text);
    if (!table.Answerable(text))
        return false;
    GramTable::Cursor indexed = table.Find(text);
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
