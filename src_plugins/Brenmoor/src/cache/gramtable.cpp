// Built like a counting sort split over threads: each thread counts the
// buckets of its own run of records, the counts become each thread's write
// positions (thread order keeps every bucket ascending), and each thread
// fills its own positions. Lookups leapfrog the lists of one alignment with a
// galloping search and merge the alignments.
#include "gramtable.h"
#include "indexfileio.h"
#include "mappedindexfile.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Fields count from 0: number, initials, name, phone and mobile are indexed; the sealed flag, the
// doctors and the id are not.
constexpr int kFirstField = 1;
constexpr int kLastField = 5;
// Larger than any three-byte ordinal, so an exhausted alignment never wins the minimum in Next().
constexpr uint32_t kDone = UINT32_MAX;

// Folds ASCII letters only; the bytes of multi-byte characters pass unchanged. Building and lookup
// both come through Bucket(), so they fold alike.
uint64_t Lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? uint64_t(c + ('a' - 'A')) : c;
}

// Share t runs from count*t/threads up to count*(t+1)/threads, multiplied in 64 bits against
// overflow: 10 records on 3 threads give 0-3, 3-6 and 6-10. The calling thread does share 0. Equal
// arguments give equal shares, which both passes of Build() depend on.
template <typename Work>
void RunSplit(uint32_t count, int threads, Work &&work)
{
    std::vector<std::thread> running;
    for (int t = 1; t < threads; ++t)
        running.emplace_back(work, t, uint32_t(uint64_t(count) * t / threads), uint32_t(uint64_t(count) * (t + 1) / threads));
    work(0, 0u, uint32_t(count / threads));
    for (std::thread &thread : running)
        thread.join();
}

} // namespace

GramTable::GramTable(int gram, int step, int bucketBits) : GramTable(gram, step, bucketBits, false) {}

GramTable::GramTable(int gram, int step, int bucketBits, bool capped)
    : m_gram(gram), m_step(step), m_bucketBits(bucketBits), m_capped(capped)
{
}

// Ask this before trusting Find(): for a text it refuses, Find() gives an empty cursor that looks
// just like one without hits.
bool GramTable::Answerable(std::string_view text) const
{
    if (!IsBuilt() || !Answers(text.size()))
        return false;
    if (!m_capped)
        return true;
    // A capped table leaves out grams with non-ASCII bytes, so a text holding such bytes cannot be
    // answered from it.
    return std::none_of(text.begin(), text.end(), [](char c) { return c & 0x80; });
}

bool GramTable::Cut(std::string_view text) const
{
    if (!m_capped)
        return false;
    // One dropped gram is enough: its list holds just the first holders, so later records with the
    // text may be missing from the result.
    for (size_t at = 0; at + size_t(m_gram) <= text.size(); ++at)
        if (Dropped(Bucket(text.data() + at)))
            return true;
    return false;
}

uint32_t GramTable::Bucket(const char *at) const
{
    uint64_t key = 0;
    for (int i = 0; i < m_gram; ++i)
        key = (key << 8) | Lower(static_cast<unsigned char>(at[i]));
    // The bytes themselves are the bucket number, "Ab" giving 0x6162 = 24930, so m_bucketBits must
    // be wide enough for the largest ASCII gram.
    if (m_capped)
        return uint32_t(key);   // a bucket for every gram
    // The top bits of the product pick the bucket. Different grams can share one, so an ordinal
    // found is a candidate whose text still has to be compared.
    return uint32_t((key * 0x9E3779B97F4A7C15ull) >> (64 - m_bucketBits));
}

uint32_t GramTable::Posting(uint32_t i) const
{
    // Low byte first: ordinal 74565 (0x012345) is stored as 45 23 01.
    const uint8_t *p = m_postings.data() + size_t(i) * 3;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

// The buckets of one record's searched fields, each once.
void GramTable::RecordBuckets(const char *record, std::vector<uint32_t> &buckets) const
{
    buckets.clear();
    const char *end = record + std::strlen(record);
    const char *field = record;
    for (int n = 0; n <= kLastField && field < end; ++n) {
        const char *bar = static_cast<const char *>(std::memchr(field, '|', size_t(end - field)));
        const char *fieldEnd = bar ? bar : end;
        if (n >= kFirstField)
            for (const char *at = field; at + m_gram <= fieldEnd; at += m_step)
                if (!m_capped || std::none_of(at, at + m_gram, [](char c) { return c & 0x80; }))
                    buckets.push_back(Bucket(at));
        if (!bar)
            break;
        field = bar + 1;
    }
    std::sort(buckets.begin(), buckets.end());
    // Without this a repeated gram would list its record twice and count as two holders towards
    // the cap.
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
}

void GramTable::Build(const std::vector<const char *> &records, int threads)
{
    Clear();
    const uint32_t count = uint32_t(std::min<size_t>(records.size(), kMaxRecords));
    // At the limit the table stays cleared rather than covering only part of the block.
    if (records.empty() || records.size() >= kMaxRecords)
        return;
    // Every thread needs a counter for each bucket, so small blocks get few: 10000 records allow
    // at most 3 threads.
    threads = std::clamp<int>(threads, 1, int(count / 4096) + 1);
    const uint32_t buckets = 1u << m_bucketBits;
    std::vector<std::vector<uint32_t>> positions(size_t(threads), std::vector<uint32_t>(buckets, 0));
    RunSplit(count, threads, [&](int t, uint32_t from, uint32_t to) {
        std::vector<uint32_t> mine;
        for (uint32_t i = from; i < to; ++i) {
            RecordBuckets(records[i], mine);
            for (uint32_t b : mine)
                ++positions[size_t(t)][b];
        }
    });
    if (m_capped) {
        // The cap is 1024 holders up to 65536 records and grows beyond that: 200000 records allow
        // 3125.
        const uint32_t cap = std::max<uint32_t>(1024, count / 64);
        std::vector<uint8_t> dropped(buckets, 0);
        for (uint32_t b = 0; b < buckets; ++b) {
            uint64_t holders = 0;
            for (const std::vector<uint32_t> &counts : positions)
                holders += counts[b];
            if (holders > cap) {
                // The first holders stay: thread order is block order.
                dropped[b] = 1;
                uint32_t kept = 0;
                for (std::vector<uint32_t> &counts : positions) {
                    // kept never exceeds kCutList, so the subtraction cannot wrap; once the
                    // allowance is used up, later threads get 0.
                    counts[b] = std::min(counts[b], kCutList - kept);
                    kept += counts[b];
                }
            }
        }
        m_dropped = IndexArray<uint8_t>(std::move(dropped));
    }
    std::vector<uint32_t> starts(size_t(buckets) + 1, 0);
    uint32_t run = 0;
    // Turns counts into write positions. If two threads count 2 and 3 in bucket 0, and 1 and 0 in
    // bucket 1, the starts become 0, 5, 6; the first thread writes bucket 0 from 0, the second
    // from 2.
    for (uint32_t b = 0; b < buckets; ++b) {
        starts[b] = run;
        for (std::vector<uint32_t> &counts : positions) {
            const uint32_t n = counts[b];
            counts[b] = run;
            run += n;
        }
    }
    starts[buckets] = run;
    // The extra byte keeps the array from being empty when no record yields a gram; Read() expects
    // the same size.
    std::vector<uint8_t> postings(size_t(run) * 3 + 1, 0);
    // Where each thread's share of a bucket ends: a cut gram's holders past
    // the kept ones are not written.
    std::vector<std::vector<uint32_t>> ends;
    // A share ends where the next thread's begins. The positions are copied now because the second
    // pass moves them forward.
    for (size_t t = 0; t < size_t(threads); ++t)
        ends.push_back(t + 1 < size_t(threads) ? positions[t + 1]
                                               : std::vector<uint32_t>(starts.begin() + 1, starts.end()));
    RunSplit(count, threads, [&](int t, uint32_t from, uint32_t to) {
        std::vector<uint32_t> mine;
        for (uint32_t i = from; i < to; ++i) {
            RecordBuckets(records[i], mine);
            for (uint32_t b : mine) {
                if (positions[size_t(t)][b] >= ends[size_t(t)][b])
                    continue;
                // The shares do not overlap, so the threads write without a lock, and rising i
                // keeps each list ascending.
                uint8_t *p = postings.data() + size_t(positions[size_t(t)][b]++) * 3;
                p[0] = uint8_t(i);
                p[1] = uint8_t(i >> 8);
                p[2] = uint8_t(i >> 16);
            }
        }
    });
    m_starts = IndexArray<uint32_t>(std::move(starts));
    m_postings = IndexArray<uint8_t>(std::move(postings));
}

void GramTable::Clear()
{
    m_starts = {};
    m_postings = {};
    m_dropped = {};
}

bool GramTable::Write(QIODevice &file) const
{
    // Read() must view the arrays in this same order.
    return IndexFileIO::WriteArray(file, m_starts) && IndexFileIO::WriteArray(file, m_postings) &&
           IndexFileIO::WriteArray(file, m_dropped);
}

// The counts and the order of the starts are checked; an ordinal beyond the
// records is skipped where it is used.
bool GramTable::Read(MappedIndexFile &file)
{
    Clear();
    const size_t buckets = size_t(1) << m_bucketBits;
    bool sound = file.View(m_starts) && file.View(m_postings) && file.View(m_dropped);
    // Sorted starts whose last value matches the postings' size keep every list inside the
    // postings. An empty array is accepted, as a cleared table is written that way.
    sound = sound && (m_starts.empty() || (m_starts.size() == buckets + 1 && m_postings.size() == size_t(m_starts.back()) * 3 + 1 &&
                                           std::is_sorted(m_starts.begin(), m_starts.end())));
    sound = sound && (m_dropped.empty() || (m_capped && m_dropped.size() == buckets));
    if (!sound)
        Clear();
    return sound;
}

GramTable::Cursor GramTable::Find(std::string_view text) const
{
    Cursor cursor;
    cursor.m_table = this;
    if (!Answerable(text))
        return cursor;
    // The text may begin at any offset from a record's gram positions, so each offset is tried.
    // With gram and step 2, the field "12345" holds 12 and 34; the text "2345" misses with 23 and
    // 45 but hits at offset 1 with 34.
    for (int a = 0; a < m_step; ++a) {
        Cursor::Alignment alignment;
        // Advance() takes the first list unchecked, so every alignment needs a gram: the text must
        // have at least m_gram + m_step - 1 bytes.
        for (size_t at = size_t(a); at + size_t(m_gram) <= text.size(); at += size_t(m_step)) {
            const uint32_t b = Bucket(text.data() + at);
            alignment.lists.push_back({m_starts[b], m_starts[b + 1]});
        }
        // The shortest list leads the search, and equal lists from repeated grams become
        // neighbours for unique. An empty list can share its start with the next bucket's, but it
        // sorts first and is the one kept, so the result stays empty.
        std::sort(alignment.lists.begin(), alignment.lists.end(), [](const Cursor::List &x, const Cursor::List &y) {
            return x.end - x.at < y.end - y.at || (x.end - x.at == y.end - y.at && x.at < y.at);
        });
        alignment.lists.erase(std::unique(alignment.lists.begin(), alignment.lists.end(),
                                          [](const Cursor::List &x, const Cursor::List &y) { return x.at == y.at; }),
                              alignment.lists.end());
        cursor.m_alignments.push_back(std::move(alignment));
    }
    return cursor;
}

// Gives each ordinal once, in ascending order, then kDone on every further call. The cursor reads
// the table's postings as it goes, so the table must not be cleared or rebuilt meanwhile.
uint32_t GramTable::Cursor::Next()
{
    if (!m_table || m_alignments.empty())
        return kDone;
    if (!m_started) {
        m_started = true;
        for (Alignment &alignment : m_alignments)
            alignment.head = Advance(alignment);
    }
    uint32_t least = kDone;
    for (const Alignment &alignment : m_alignments)
        least = std::min(least, alignment.head);
    if (least == kDone)
        return kDone;
    // Every alignment standing on this ordinal moves on, or the record would be returned again.
    for (Alignment &alignment : m_alignments) {
        if (alignment.head == least) {
            ++alignment.lists.front().at;
            alignment.head = Advance(alignment);
        }
    }
    return least;
}

// The next ordinal held by every list of the alignment; each list is left on it.
uint32_t GramTable::Cursor::Advance(Alignment &alignment)
{
    std::vector<List> &lists = alignment.lists;
    const GramTable &table = *m_table;
    // The first position at or after the list's own whose ordinal is not below value.
    const auto seek = [&table](List &list, uint32_t value) {
        if (list.at >= list.end || table.Posting(list.at) >= value)
            return;
        // Doubles the stride until value is reached, then halves the gap; low stays below value
        // throughout. From position 10 to a target at 20 it probes 11, 13, 17 and 25, then 21, 19
        // and 20.
        uint32_t low = list.at;   // below value
        uint32_t step = 1;
        uint32_t high = low + 1;
        while (high < list.end && table.Posting(high) < value) {
            low = high;
            step *= 2;
            high = low + step;
        }
        high = std::min(high, list.end);
        while (high - low > 1) {
            const uint32_t middle = low + (high - low) / 2;
            (table.Posting(middle) < value ? low : high) = middle;
        }
        list.at = high;
    };
    if (lists.front().at >= lists.front().end)
        return kDone;
    uint32_t target = table.Posting(lists.front().at);
    size_t agreed = 1;
    // Goes round the lists until all in a row stand on the target. With a single list the loop
    // does not run.
    for (size_t i = 1 % lists.size(); agreed < lists.size(); i = (i + 1) % lists.size()) {
        List &list = lists[i];
        seek(list, target);
        if (list.at >= list.end)
            return kDone;
        const uint32_t value = table.Posting(list.at);
        if (value == target) {
            ++agreed;
        } else {
            // This list overshot, so its ordinal becomes the target and the others must agree
            // anew. The target only rises, so the search ends.
            target = value;
            agreed = 1;
        }
    }
    return target;
}
