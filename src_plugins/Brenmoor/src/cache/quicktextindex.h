// The text index of the quick-lookup block: for every three bytes (ASCII
// letters lowered) found inside a searched field of a record, the offsets of
// the records that hold them, ascending. A text of three bytes or more is
// then looked for only in the records that hold all its triples, plus the
// records written since the index was built; the search checks each as it
// would on a walk, so stale entries (a blanked or rewritten record) cost a
// check and nothing more.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class QuickTextIndex
{
public:
    // Fields of a record (0-based) the index holds: number, initials, name,
    // phone and mobile.
    static bool Covers(int field) { return field >= 1 && field <= 5; }

    void Build(const char *records);
    void Clear();
    bool IsBuilt() const { return !m_starts.empty(); }
    // A record written at this offset since the build.
    void Note(uint32_t offset);
    size_t RecentCount() const { return m_recent.size(); }
    size_t Bytes() const;

    // See RecordBlock::Candidates; false for a text shorter than a triple,
    // a field not held, or no index.
    bool Candidates(const char *records, std::string_view text, const std::vector<int> &fields,
                    const std::function<bool(const char *)> &visit) const;

private:
    std::vector<uint32_t> m_starts;     // bucket b: m_postings[m_starts[b] .. m_starts[b + 1])
    std::vector<uint32_t> m_postings;
    std::vector<uint32_t> m_recent;     // ascending
};
