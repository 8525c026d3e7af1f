// The text index of the quick-lookup block: gram tables over the searched
// fields of every record: single letters and pairs for texts of one and two
// bytes (a common one with its first holders only, enough for a list), triples at every byte for texts of three to five bytes,
// and five-byte grams at every second byte for longer ones, whose common
// triples ("000" in most record numbers) say little. A text is
// looked for only in the records the table answering its length names, plus
// the records written since the index was built; the search checks each as
// it would on a walk, so stale entries (a blanked or rewritten record) cost
// a check and nothing more.
#pragma once

#include "gramtable.h"

#include <QByteArray>
#include <QString>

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
    bool IsBuilt() const { return m_short.IsBuilt(); }
    // A record written at this offset since the build.
    void Note(uint32_t offset);
    size_t RecentCount() const { return m_recent.size(); }
    const std::vector<uint32_t> &Recent() const { return m_recent; }
    size_t Bytes() const;

    // The index saved beside the block with a stamp of the block it indexes,
    // and read back only under the same stamp, so a restart skips the build.
    bool Save(const QString &path, const QByteArray &stamp) const;
    bool Load(const QString &path, const QByteArray &stamp, uint32_t blockLength);

    // See RecordBlock::Candidates; false for a text no table answers, a
    // field not held, or no index.
    bool Candidates(const char *records, std::string_view text, const std::vector<int> &fields,
                    const std::function<bool(const char *)> &visit) const;

private:
    const GramTable &TableFor(std::string_view text) const;

    GramTable m_one = GramTable::Short(1);
    GramTable m_two = GramTable::Short(2);
    GramTable m_short{3, 1, 21};
    GramTable m_long{5, 2, 21};
    std::vector<uint32_t> m_offsets;   // record ordinal to its offset in the block
    std::vector<uint32_t> m_recent;    // ascending
};
