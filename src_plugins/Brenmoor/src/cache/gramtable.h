// One gram table of the quick-lookup text index: for every gram (a run of
// `gram` bytes, ASCII letters lowered) that starts at a multiple of `step`
// inside a searched field of a record, the ordinals of the records holding
// it, ascending, hashed into buckets. A text of gram + step - 1 bytes or
// more, wherever it stands in a field, covers a gram at a multiple of step
// for one of its step alignments; the records holding every such gram of
// one alignment are its candidates. Ordinals take three bytes, so a table
// holds at most 2^24 records (a larger block is walked).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class GramTable
{
public:
    static constexpr uint32_t kMaxRecords = 1u << 24;

    GramTable(int gram, int step, int bucketBits);

    // records: the first byte of each record, in block order.
    void Build(const std::vector<const char *> &records, int threads);
    void Clear();
    bool IsBuilt() const { return !m_starts.empty(); }
    bool Answers(size_t textLength) const { return textLength >= size_t(m_gram + m_step - 1); }
    size_t Bytes() const { return m_starts.capacity() * sizeof(uint32_t) + m_postings.capacity(); }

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
    Cursor Find(std::string_view text) const;

private:
    uint32_t Bucket(const char *at) const;
    uint32_t Posting(uint32_t i) const;
    void RecordBuckets(const char *record, std::vector<uint32_t> &buckets) const;

    int m_gram;
    int m_step;
    int m_bucketBits;
    std::vector<uint32_t> m_starts;   // bucket b: postings [m_starts[b], m_starts[b + 1])
    std::vector<uint8_t> m_postings;  // three bytes each, one byte of padding behind
};
