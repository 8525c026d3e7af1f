// The text index must name every record the walk would find, in block order:
// a generated block with repeated digits, mixed case, multi-byte names and
// '|' next to field ends, searched for texts cut from its own records at
// every offset, before and after records are blanked, rewritten and
// appended.
#include "quicktextindex.h"
#include "recordsearch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class IndexedBlock : public RecordBlock
{
public:
    explicit IndexedBlock(const std::string &records) : m_block(records) { m_block.append(2, '\0'); }

    void BuildIndex() { m_index.Build(m_block.data()); }
    bool SaveIndex(const QString &path, const QByteArray &stamp) const { return m_index.Save(path, stamp); }
    bool LoadIndex(const QString &path, const QByteArray &stamp)
    {
        return m_index.Load(path, stamp, uint32_t(m_block.size()));
    }
    // A record rewritten in place, padded with blanks to its old length as
    // the cache does, or appended.
    void Rewrite(size_t offset, const std::string &record)
    {
        char *at = m_block.data() + offset;
        const size_t length = std::strlen(at);
        ASSERT_LE(record.size(), length);
        std::memset(at, ' ', length);
        std::memcpy(at, record.data(), record.size());
        m_index.Note(uint32_t(offset));
    }
    size_t Append(const std::string &record)
    {
        const size_t offset = m_block.size() - 2;   // the empty record that ends the block
        m_block.insert(offset, record + '\0');
        m_index.Note(uint32_t(offset));
        return offset;
    }
    std::vector<size_t> Offsets() const
    {
        std::vector<size_t> offsets;
        for (const char *r = m_block.data(); *r; r += std::strlen(r) + 1)
            offsets.push_back(size_t(r - m_block.data()));
        return offsets;
    }

    const char *Block() const override { return m_block.data(); }
    bool Candidates(std::string_view text, const std::vector<int> &fields,
                    const std::function<bool(const char *)> &visit) const override
    {
        return m_index.Candidates(m_block.data(), text, fields, visit);
    }

private:
    std::string m_block;
    QuickTextIndex m_index;
};

std::string Digits(std::mt19937 &random, int length, const char *alphabet)
{
    std::string text;
    const size_t size = std::strlen(alphabet);
    for (int i = 0; i < length; ++i)
        text += alphabet[random() % size];
    return text;
}

std::string Record(std::mt19937 &random, int n)
{
    static const char *names[] = {"王", "李", "欧阳", "Zh", "ab|", "伟", "娜"};
    std::string name;
    for (int i = 0; i < 1 + int(random() % 3); ++i)
        name += names[random() % 7];
    return "id" + std::to_string(n) + "|" + Digits(random, 8, "0001") + "|" + Digits(random, 3, "wWqz") + "|" +
           name + "|0571" + Digits(random, 7, "00019") + "|139" + Digits(random, 8, "0009") + "|doctor|0";
}

// Texts cut from records at every offset and of every length, plus texts
// found nowhere.
std::vector<std::string> Texts(const std::vector<std::string> &records, std::mt19937 &random)
{
    std::vector<std::string> texts = {"0000000", "00000000", "1390000", "wqzw", "xyzzy", "欧阳王", "0571000",
                                      "|0571", "ab|", "00|00", "x", "q", "zz", "wq", "9", "é", "k", "kx", "y", "yo"};
    for (int i = 0; i < 300; ++i) {
        const QString record = QString::fromStdString(records[random() % records.size()]);
        const int from = int(random() % record.size());
        const QString cut = record.mid(from, 1 + int(random() % 12)).toLower();
        texts.push_back(cut.toStdString());
    }
    return texts;
}

void ExpectSameAsWalk(const IndexedBlock &block, const std::vector<std::string> &texts)
{
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2|3|4|5|6"));
    RecordMatches reused;   // filled again by every text, as the search edit does
    for (const std::string &text : texts) {
        for (int most : {20, 100000}) {
            SCOPED_TRACE(text + " " + std::to_string(most));
            const QString typed = QString::fromStdString(text);
            search.Search(block, typed, most, reused);
            const QStringList indexed = reused.ToList();
            const QStringList walked = search.Search(block.Block(), nullptr, typed, most);
            ASSERT_EQ(indexed.size(), walked.size());
            for (qsizetype i = 0; i < walked.size(); ++i)
                ASSERT_EQ(indexed[i].toStdString(), walked[i].toStdString()) << "match " << i;
        }
    }
}

TEST(QuickTextIndexTest, FindsWhatTheWalkFinds)
{
    std::mt19937 random(7);
    std::vector<std::string> records;
    std::string block;
    for (int n = 0; n < 20000; ++n) {
        // Now and then letters no other record has, for the one- and two-byte texts.
        records.push_back(n % 997 ? Record(random, n) : "rare|0009|Kx|Yo|0571|139|doctor|0");
        block += records.back() + '\0';
    }
    IndexedBlock indexed(block);
    indexed.BuildIndex();
    // A rare pair is answered from the index; a common one too while its
    // first holders give the search enough, and left to the walk past them.
    int rare = 0;
    EXPECT_TRUE(indexed.Candidates("kx", {1, 2, 3, 4, 5}, [&rare](const char *) { return ++rare; }));
    EXPECT_EQ(rare, 21);
    int common = 0;
    EXPECT_TRUE(indexed.Candidates("00", {1, 2, 3, 4, 5}, [&common](const char *) { return ++common < 21; }));
    EXPECT_EQ(common, 21);
    EXPECT_FALSE(indexed.Candidates("00", {1, 2, 3, 4, 5}, [](const char *) { return true; }));
    const std::vector<std::string> texts = Texts(records, random);
    ExpectSameAsWalk(indexed, texts);

    // Records blanked, rewritten shorter and appended after the build.
    const std::vector<size_t> offsets = indexed.Offsets();
    for (int i = 0; i < 50; ++i) {
        const size_t offset = offsets[random() % offsets.size()];
        indexed.Rewrite(offset, i % 2 ? std::string("|||||") : "x|00000000|zz|新|0|1");
    }
    for (int i = 0; i < 50; ++i)
        indexed.Append(Record(random, 30000 + i));
    ExpectSameAsWalk(indexed, texts);
    ExpectSameAsWalk(indexed, {"00000000", "新", "zz|", "x|0"});
}

// A restart reads the saved index instead of building it, but only under the
// stamp it was saved with and only when the file is whole.
TEST(QuickTextIndexTest, SavedIndexIsReadBackOnlyWhenItFits)
{
    std::mt19937 random(11);
    std::vector<std::string> records;
    std::string block;
    for (int n = 0; n < 5000; ++n) {
        records.push_back(Record(random, n));
        block += records.back() + '\0';
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pat.idx"));
    IndexedBlock saved(block);
    saved.BuildIndex();
    saved.Append("late|00000000|Kx|新|0|1");   // noted after the build, saved with it
    ASSERT_TRUE(saved.SaveIndex(path, "stamp 1"));

    IndexedBlock restarted(block);
    restarted.Append("late|00000000|Kx|新|0|1");
    EXPECT_FALSE(restarted.LoadIndex(path, "stamp 2"));
    EXPECT_FALSE(restarted.Candidates("00000000", {1}, [](const char *) { return true; }));
    ASSERT_TRUE(restarted.LoadIndex(path, "stamp 1"));
    ExpectSameAsWalk(restarted, Texts(records, random));
    ExpectSameAsWalk(restarted, {"00000000", "kx", "新"});

    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 100));
    EXPECT_FALSE(restarted.LoadIndex(path, "stamp 1"));
    EXPECT_FALSE(restarted.Candidates("00000000", {1}, [](const char *) { return true; }));
}

TEST(QuickTextIndexTest, EmptyBlockLeavesTheWalk)
{
    IndexedBlock empty("");
    empty.BuildIndex();
    EXPECT_FALSE(empty.Candidates("abc", {1}, [](const char *) { return true; }));
    empty.Append("a|abcdef|x");
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2"));
    EXPECT_EQ(search.Search(empty, QStringLiteral("bcdef"), 20), QStringList{QStringLiteral("a|abcdef|x")});
}

} // namespace
