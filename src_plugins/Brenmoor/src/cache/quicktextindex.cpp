/*
 * Finds the records that may hold a text by merging two ascending streams of block offsets: those
 * named by a gram table and those noted since the build. Build numbers the records in block order,
 * and m_offsets turns a table's ordinals back into offsets. Candidates picks one table by text
 * length and passes each merged offset's record to the visitor. Save and Load must keep the same
 * order of arrays and tables, as the file is read front to back.
 */
#include "quicktextindex.h"
#include "indexfileio.h"
#include "mappedindexfile.h"

#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

void QuickTextIndex::Build(const char *records)
{
    Clear();
    if (!records)
        return;
    std::vector<const char *> starts;
    // Records are NUL-terminated and an empty one ends the block: "ab", "cde", "" gives starts 0
    // and 3.
    for (const char *record = records; *record; record += std::strlen(record) + 1)
        starts.push_back(record);
    // Leaves the index unbuilt, so Candidates returns false.
    if (starts.empty() || starts.size() >= GramTable::kMaxRecords)
        return;
    m_offsets.reserve(starts.size());
    for (const char *record : starts)
        m_offsets.push_back(uint32_t(record - records));
    // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one
    // thread.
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

namespace {

// Arrays padded to eight bytes, common short grams with their first holders:
// older files fail the magic and are built again.
constexpr char kIndexMagic[] = "Q8TEXTINDEX3";

} // namespace

bool QuickTextIndex::Save(const QString &path, const QByteArray &stamp) const
{
    QSaveFile file(path);
    if (!IsBuilt() || !file.open(QIODevice::WriteOnly))
        return false;
    // The noted offsets are saved too, so records written since the build are still found after a
    // restart.
    bool written = IndexFileIO::WriteBytes(file, kIndexMagic, sizeof kIndexMagic) &&
                   IndexFileIO::WriteArray(file, stamp.constData(), size_t(stamp.size())) &&
                   IndexFileIO::WriteArray(file, m_offsets) && IndexFileIO::WriteArray(file, m_recent);
    for (const GramTable *table : {&m_one, &m_two, &m_short, &m_long})
        written = written && table->Write(file);
    return written && file.commit();
}

// The tables are used where they lie in the mapped file; the small arrays
// that change or are checked are copied.
bool QuickTextIndex::Load(const QString &path, const QByteArray &stamp, uint32_t blockLength)
{
    Clear();
    MappedIndexFile file;
    std::string savedStamp;
    bool sound = file.Open(path) && file.Bytes(kIndexMagic, sizeof kIndexMagic) && file.Copy(savedStamp) &&
                 savedStamp == stamp.toStdString() && file.Copy(m_offsets) && file.Copy(m_recent);
    // Offsets inside the block, ascending, as the merge with the recent records needs.
    const auto inBlock = [blockLength](const std::vector<uint32_t> &offsets) {
        // Sorted order makes checking the last offset enough to bound them all.
        return std::is_sorted(offsets.begin(), offsets.end()) && (offsets.empty() || offsets.back() < blockLength);
    };
    sound = sound && !m_offsets.empty() && inBlock(m_offsets) && inBlock(m_recent);
    for (GramTable *table : {&m_one, &m_two, &m_short, &m_long})
        sound = sound && table->Read(file) && table->IsBuilt();
    if (!sound)
        Clear();
    return sound;
}

void QuickTextIndex::Note(uint32_t offset)
{
    // The binary search keeps m_recent ascending and free of duplicates, so noting the same offset
    // twice changes nothing.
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
    // The long table needs 5 + 2 - 1 = 6 bytes and the short one 3 + 1 - 1 = 3, so a text of four
    // bytes goes to m_short.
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
    // Past a cut list's last holder the records are not known: the walk decides.
    const bool cut = table.Cut(text);
    GramTable::Cursor indexed = table.Find(text);
    // An ordinal beyond the records (a damaged saved index) is skipped.
    const auto nextIndexed = [&] {
        for (uint32_t ordinal = indexed.Next(); ordinal != UINT32_MAX; ordinal = indexed.Next())
            if (ordinal < m_offsets.size())
                return m_offsets[ordinal];
        return UINT32_MAX;
    };
    uint32_t fromIndex = nextIndexed();
    auto recent = m_recent.begin();
    // Each round takes the smaller head and advances every stream that stands on it, so an offset
    // in both is visited once: index 10, 40 and recent 10, 25 give 10, 25, 40. UINT32_MAX marks an
    // exhausted stream.
    for (;;) {
        const uint32_t fromRecent = recent != m_recent.end() ? *recent : UINT32_MAX;
        // Earlier records may already have been visited by now, so a false result does not mean
        // that the visitor was never called.
        if (cut && fromIndex == UINT32_MAX)
            return false;
        const uint32_t offset = std::min(fromIndex, fromRecent);
        if (offset == UINT32_MAX)
            return true;
        if (fromIndex == offset)
            fromIndex = nextIndexed();
        if (fromRecent == offset)
            ++recent;
        // A visitor that returns false ends the search, which still counts as answered.
        if (!visit(records + offset))
            return true;
    }
}
