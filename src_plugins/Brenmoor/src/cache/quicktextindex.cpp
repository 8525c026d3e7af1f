// Triples are hashed into 2^21 buckets: two triples sharing a bucket only add
// records to check. Building reads the block twice (count, then fill), so it
// needs no memory beyond the index itself.
#include "quicktextindex.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBucketBits = 21;
constexpr uint32_t kBuckets = 1u << kBucketBits;
constexpr int kFirstField = 1;
constexpr int kLastField = 5;

uint32_t Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? uint32_t(c + ('a' - 'A')) : c;
}

uint32_t Bucket(const char *at)
{
    const uint32_t key = (Lower(static_cast<unsigned char>(at[0])) << 16) |
                         (Lower(static_cast<unsigned char>(at[1])) << 8) | Lower(static_cast<unsigned char>(at[2]));
    return (key * 2654435761u) >> (32 - kBucketBits);
}

// The buckets of one record's searched fields, each once; returns the
// record's length.
size_t RecordBuckets(const char *record, std::vector<uint32_t> &buckets)
{
    buckets.clear();
    const size_t length = std::strlen(record);
    const char *end = record + length;
    const char *field = record;
    for (int n = 0; n <= kLastField && field < end; ++n) {
        const char *bar = static_cast<const char *>(std::memchr(field, '|', size_t(end - field)));
        const char *fieldEnd = bar ? bar : end;
        if (n >= kFirstField)
            for (const char *at = field; at + 3 <= fieldEnd; ++at)
                buckets.push_back(Bucket(at));
        if (!bar)
            break;
        field = bar + 1;
    }
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
    return length;
}

} // namespace

void QuickTextIndex::Build(const char *records)
{
    Clear();
    if (!records)
        return;
    std::vector<uint32_t> counts(kBuckets + 1, 0);
    std::vector<uint32_t> buckets;
    for (const char *record = records; *record;) {
        record += RecordBuckets(record, buckets) + 1;
        for (uint32_t b : buckets)
            ++counts[b + 1];
    }
    for (uint32_t b = 0; b < kBuckets; ++b)
        counts[b + 1] += counts[b];
    m_postings.resize(counts[kBuckets]);
    std::vector<uint32_t> fill(counts.begin(), counts.end() - 1);
    for (const char *record = records; *record;) {
        const size_t length = RecordBuckets(record, buckets);
        const uint32_t offset = uint32_t(record - records);
        for (uint32_t b : buckets)
            m_postings[fill[b]++] = offset;
        record += length + 1;
    }
    m_starts = std::move(counts);
}

void QuickTextIndex::Clear()
{
    m_starts.clear();
    m_starts.shrink_to_fit();
    m_postings.clear();
    m_postings.shrink_to_fit();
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
    return (m_starts.capacity() + m_postings.capacity() + m_recent.capacity()) * sizeof(uint32_t);
}

bool QuickTextIndex::Candidates(const char *records, std::string_view text, const std::vector<int> &fields,
                                const std::function<bool(const char *)> &visit) const
{
    if (!IsBuilt() || !records || text.size() < 3 || fields.empty() ||
        !std::all_of(fields.begin(), fields.end(), Covers))
        return false;
    struct List {
        const uint32_t *at;
        const uint32_t *end;
    };
    std::vector<List> lists;
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        const uint32_t b = Bucket(text.data() + i);
        lists.push_back({m_postings.data() + m_starts[b], m_postings.data() + m_starts[b + 1]});
    }
    std::sort(lists.begin(), lists.end(), [](const List &x, const List &y) { return x.end - x.at < y.end - y.at; });
    List driver = lists.front();
    // True when every other list holds the offset; the cursors only move on.
    const auto inAll = [&lists](uint32_t offset) {
        for (size_t i = 1; i < lists.size(); ++i) {
            List &l = lists[i];
            l.at = std::lower_bound(l.at, l.end, offset);
            if (l.at == l.end || *l.at != offset)
                return false;
        }
        return true;
    };
    auto recent = m_recent.begin();
    for (;;) {
        while (driver.at != driver.end && !inAll(*driver.at))
            ++driver.at;
        const bool haveIndexed = driver.at != driver.end;
        const bool haveRecent = recent != m_recent.end();
        if (!haveIndexed && !haveRecent)
            return true;
        uint32_t offset = 0;
        if (haveIndexed && (!haveRecent || *driver.at <= *recent)) {
            offset = *driver.at++;
            if (haveRecent && *recent == offset)
                ++recent;
        } else {
            offset = *recent++;
        }
        if (!visit(records + offset))
            return true;
    }
}
