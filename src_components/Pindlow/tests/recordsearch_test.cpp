// The search walk as a table: field order, prefix hits first, case, filter,
// short records; every case runs over a string list and over a UTF-8 text
// block, which must agree, and over the block with a long field appended to
// every record (whose short fields are then matched sixteen bytes at once). Then the number lists, the return field and the
// occurrence test the walk relies on.
#include "recordsearch.h"
#include "textscanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SearchCase {
    const char *name;
    const char *order;
    const char *filterFields;
    const char *aim;
    const char *typed;
    QStringList records;
    QStringList expected; // first fields of the listed records, in order
};

QByteArray TextBlock(const QStringList &records)
{
    QByteArray block;
    for (const QString &record : records)
        block += record.toUtf8() + '\0';
    return block + '\0';
}

QStringList FirstFields(const QStringList &records)
{
    QStringList firsts;
    for (const QString &record : records)
        firsts << record.section(QLatin1Char('|'), 0, 0);
    return firsts;
}

} // namespace

TEST(RecordSearch, OrderCaseAndFilterAsATable)
{
    const SearchCase cases[] = {
        {"first matching field decides", "3|4", "", "", "zh",
         {"a|x|wzhx|zhang", "b|x|zhou|q"}, {"b", "a"}},
        {"prefix hits reversed, ahead of the others", "2", "", "", "li",
         {"a|xli", "b|li1", "c|oli", "d|li2", "e|li3"}, {"e", "d", "b", "a", "c"}},
        {"typed capitals arrive lowered; fields of any case match", "2", "", "", "zh",
         {"a|zhang", "b|Zhao", "c|ZH", "d|wang"}, {"c", "b", "a"}},
        {"later search fields are tried when earlier ones miss", "2|3", "", "", "138",
         {"a|zs|13800001111", "b|138x|0"}, {"b", "a"}},
        {"records shorter than the field searched do not match", "5", "", "", "a",
         {"a|b", "b||||a", "c"}, {"b"}},
        {"empty and shorter fields never match", "2", "", "", "abc",
         {"a||", "b|ab", "c|abc"}, {"c"}},
        {"Chinese text matches whole characters", "3", "", "", "张",
         {"1|zs|张三", "2|lz|小张", "3|ww|王五"}, {"1", "2"}},
        {"filter aim without filter fields lists nothing", "2", "", "doc", "a",
         {"a|a|doc"}, {}},
        {"filter aim in either filter field", "2", "3|4", "d1", "z",
         {"a|z|d1|x", "b|z|x|d1", "c|z|d2|d3", "d|z"}, {"b", "a"}},
        {"a filter aim is not lowered", "2", "3", "D1", "z",
         {"a|z|D1", "b|z|xD1"}, {"a"}},
        {"search order with an empty entry stops there", "2||3", "", "", "q",
         {"a|x|q", "b|q|x"}, {"b"}},
        {"a typed bar never spans two fields", "2", "", "", "a|",
         {"a|xxa|b", "b|a|"}, {}},
        {"empty source", "1", "", "", "a", {}, {}},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordSearch search;
        search.SetSearchOrder(QString::fromUtf8(c.order));
        search.SetFilterString(QString::fromUtf8(c.filterFields));
        search.SetFilterAim(QString::fromUtf8(c.aim));
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(FirstFields(search.Search(nullptr, &c.records, typed, 83)), c.expected);
        const QByteArray block = TextBlock(c.records);
        EXPECT_EQ(FirstFields(search.Search(block.constData(), nullptr, typed, 83)), c.expected);
        QStringList padded;
        for (const QString &record : c.records)
            padded << record + QLatin1Char('|') + QString(20, QLatin1Char(' '));
        EXPECT_EQ(FirstFields(search.Search(TextBlock(padded).constData(), nullptr, typed, 83)), c.expected);
    }
}

TEST(RecordSearch, StopsOneAfterTheMaximum)
{
    QStringList records;
    for (int i = 0; i < 200; ++i)
        records << QStringLiteral("%1|a%1").arg(i);
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2"));
    EXPECT_EQ(search.Search(nullptr, &records, QStringLiteral("a"), 83).size(), 84);
}

// A record of the block comes back as Qt decodes its bytes, whatever they
// are: ASCII runs shorter and longer than the widening steps, characters of
// two, three and four bytes anywhere, and broken sequences; and so do its
// fields when a list row asks for them one by one.
TEST(RecordSearch, BlockRecordsComeBackAsTheirText)
{
    const QByteArray ascii40 = QByteArray(40, 'x');
    const QByteArray records[] = {
        "k|short",
        "k|" + ascii40 + "|tail",
        "k|\xe7\x8e\x8b\xe4\xbc\x9f|" + ascii40 + "   ",
        "k|" + ascii40 + "\xe7\x8e\x8b",
        "k|" + ascii40 + "\xe7\x8e\x8b" + "abc",
        "k|" + ascii40 + "\xc3\xa9\xe7\x8e\x8b" + "abcdefghij",
        "k|caf\xc3\xa9|" + ascii40,
        "k|\xf0\x9f\x98\x80|" + ascii40,
        "k|bad\xff|" + ascii40,
        "k|overlong\xe0\x80\x80|" + ascii40,
        "k|surrogate\xed\xa0\x80|" + ascii40,
        "k|" + ascii40 + "|cut\xe7\x8e",
        "k|\xef\xbd\x9c|" + ascii40,
    };
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("1"));
    for (const QByteArray &record : records) {
        SCOPED_TRACE(record.toHex().toStdString());
        const QByteArray block = record + '\0' + '\0';
        EXPECT_EQ(search.Search(block.constData(), nullptr, QStringLiteral("k"), 5),
                  QStringList {QString::fromUtf8(record)});
        RecordMatches matches;
        search.Search(block.constData(), nullptr, QStringLiteral("k"), 5, matches);
        const QStringList fields = RecordSearch::Fields(QString::fromUtf8(record));
        for (int most : {1, 2, 16})
            EXPECT_EQ(matches.Fields(0, most), fields.mid(0, most)) << most;
    }
}

TEST(RecordSearch, NumberLists)
{
    struct Case {
        const char *text;
        int capacity;
        int count;
        std::vector<int> values; // then the reset value
    } const cases[] = {
        {"3|4|2", 16, 3, {2, 3, 1}},
        {"3||4", 16, 3, {2, -1, 3}},
        {"3|abc|4", 16, 3, {2, -1, 3}},
        {"3|4|", 16, 2, {2, 3}},
        {"", 16, 0, {}},
        {"12345678|3", 16, 0, {}},
        {"3|12345678|4", 16, 1, {2}},
        {"7|8|9", 2, 2, {6, 7}},
        {"1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17", 16, 16,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> target(size_t(c.capacity), 99);
        EXPECT_EQ(RecordSearch::ParseNumberList(QString::fromUtf8(c.text), target.data(), c.capacity, -1, -1), c.count);
        std::vector<int> expected = c.values;
        expected.resize(size_t(c.capacity), -1);
        EXPECT_EQ(target, expected);
    }
}

TEST(RecordSearch, ReturnField)
{
    RecordSearch search;
    const QString record = QStringLiteral("0|A001|zs|张三|0123456789abcdef    ");
    search.SetNumOfReturn(5);
    EXPECT_EQ(search.ReturnText(record), QStringLiteral("0123456789abcdef"));
    search.SetNumOfReturn(4);
    EXPECT_EQ(search.ReturnText(QStringLiteral("a|b|c|d  |e")), QStringLiteral("d  "));
    search.SetNumOfReturn(6);
    EXPECT_EQ(search.ReturnText(record), QString());
}

// The quick occurrence test under the search, at every place of records
// long and short (16-byte steps and the tail), never looking past the end.
template <typename Ch>
void CheckScanner()
{
    const std::basic_string<Ch> text{Ch('a'), Ch('9'), Ch('c')};
    TextScanner<Ch> scanner(text);
    for (size_t length = 0; length <= 40; ++length) {
        for (size_t at = 0; at + text.size() <= length; ++at) {
            std::basic_string<Ch> record(length, Ch('x'));
            record.replace(at, 3, {Ch('A'), Ch('9'), Ch('c')});
            EXPECT_TRUE(scanner.Occurs(record.data(), record.data() + length)) << length << " " << at;
            record[at + 1] = Ch('8'); // first and last in place, middle not
            EXPECT_FALSE(scanner.Occurs(record.data(), record.data() + length)) << length << " " << at;
        }
        // The text would only be complete with the unit after the end.
        std::basic_string<Ch> cut(length, Ch('x'));
        cut += Ch('c');
        if (length >= 2)
            cut.replace(length - 2, 2, {Ch('a'), Ch('9')});
        EXPECT_FALSE(scanner.Occurs(cut.data(), cut.data() + length)) << length;
    }
}

TEST(RecordSearch, OccurrenceScannerAtEveryPlace)
{
    CheckScanner<char>();
    CheckScanner<char16_t>();
}
