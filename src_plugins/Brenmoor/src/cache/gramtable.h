// One gram table of the quick-lookup text index: for every gram (a run of
// `gram` bytes, ASCII letters lowered) that starts at a multiple of `step`
// inside a searched field of a record, the ordinals of the records holding
// it, ascending, hashed into buckets. A text of gram + step - 1 bytes or
// more, wherever it stands in a field, covers a gram at a multiple of step
// for one of its step alignments; the records holding every such gram of
// one alignment are its candidates. Ordinals take three bytes, so a table
// holds at most 2^24 records (a larger block is walked).
//
// A table of one- or two-byte grams holds ASCII grams only, keyed directly;
// a gram held by more than `cap` records keeps only its first kCutList
// holders (Cut): a keystroke shows the first matches, which those name,
// without a walk through the block to find them, and a search that wants
// more than they hold is left to the walk.
#pragma once

#include "indexarray.h"

#include <cstdint>
#include <string_view>
#include <vector>

class MappedIndexFile;
class QIODevice;

class GramTable
{
public:
    static constexpr uint32_t kMaxRecords = 1u << 24;
    // The holders a common gram of a short table keeps.
    static constexpr uint32_t kCutList = 256;

    GramTable(int gram, int step, int bucketBits);
    // A short table: grams of one or two bytes, each held by at most cap records.
    static GramTable Short(int gram) { return GramTable(gram, 1, 8 * gram, true); }

    // records: the first byte of each record, in block order.
    void Build(const std::vector<const char *> &records, int threads);
    void Clear();
    bool IsBuilt() const { return !m_starts.empty(); }
    bool Answers(size_t textLength) const { return textLength >= size_t(m_gram + m_step - 1); }
    size_t Bytes() const { return m_starts.Bytes() + m_postings.Bytes() + m_dropped.Bytes(); }

    // The ordinals of the records that may hold the text, ascending, each once.
    class Cursor
    {
    public:
        // UINT32_MAX when done.
        uint32_t Next();

    private:
        friend class GramTable;
        struct List {
            uint32_t at;
            uint32_t end;
        };
        struct Alignment {
            std::vector<List> lists;   // the shortest first
            uint32_t head = 0;
        };
        uint32_t Advance(Alignment &alignment);

        const GramTable *m_table = nullptr;
        std::vector<Alignment> m_alignments;
        bool m_started = false;
    };
    // The table as saved beside the block, and read back where it lies in
    // the mapped file; Read leaves the table empty on any inconsistency.
    bool Write(QIODevice &file) const;
    bool Read(MappedIndexFile &file);

    // Empty when the table cannot name the records (see Answerable).
    Cursor Find(std::string_view text) const;
    // False when a walk must decide: no table, a text too short, or a short
    // table without the text's grams.
    bool Answerable(std::string_view text) const;
    // Whether the text's records are only the first of its holders: past the
    // last one named the walk decides.
    bool Cut(std::string_view text) const;

private:
    GramTable(int gram, int step, int bucketBits, bool capped);
    bool Dropped(uint32_t bucket) const { return !m_dropped.empty() && m_dropped[bucket]; }
    uint32_t Bucket(const char *at) const;
    uint32_t Posting(uint32_t i) const;
    void RecordBuckets(const char *record, std::vector<uint32_t> &buckets) const;

    int m_gram;
    int m_step;
    int m_bucketBits;
    bool m_capped = false;
    IndexArray<uint8_t> m_dropped;   // capped tables: the buckets held by too many records
    IndexArray<uint32_t> m_starts;   // bucket b: postings [m_starts[b], m_starts[b + 1])
    IndexArray<uint8_t> m_postings;  // three bytes each, one byte of padding behind
};
