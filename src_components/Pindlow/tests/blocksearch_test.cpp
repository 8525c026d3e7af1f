// The one-pass search of a text block against a plain reference: split the
// block into records and fields and match each field as the rules say. A
// generated block of patient-like records (mixed case, Chinese, digits,
// short records, empty fields, varied lengths) is searched at every start
// alignment, so hits fall at every place of the 64-byte lines the scanner
// reads.
#include "blockscanner.h"
#include "recordsearch.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Only the bytes A to Z change. The bytes of a Chinese character lie outside that range, so UTF-8
// text comes through whole.
std::string Lowered(std::string text)
{
    for (char &c : text)
        c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return text;
}

// Gives the byte offset of the hit, so 0 means the field begins with the text, and -1 means no
// hit. At equal length both sides are lowered, but in a longer field only the field is. A text
// with capitals such as "D1" therefore matches "D1" but not "xD1".
int ReferenceMatch(const std::string &field, const std::string &text)
{
    // An empty field misses whatever is searched, even an empty text.
    if (field.empty() || field.size() < text.size())
        return -1;
    if (field.size() == text.size())
        return Lowered(field) == Lowered(text) ? 0 : -1;
    const size_t at = Lowered(field).find(text);
    return at == std::string::npos ? -1 : int(at);
}

// Empty fields are kept, so "a||b" gives three fields and a bar at the end adds an empty last one.
std::vector<std::string> Split(const std::string &record)
{
    std::vector<std::string> fields(1);
    for (char c : record) {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The block is a run of NUL-terminated records closed by an empty one, so a record can't be empty
// itself without ending the walk.
std::vector<std::string> Records(const std::string &block)
{
    std::vector<std::string> records;
    for (size_t at = 0; block[at]; at += records.back().size() + 1)
        records.emplace_back(block.c_str() + at);
    return records;
}

struct Rules {
    std::vector<int> order; // 1-based
    // Numbered from 1 like the order. A record passes if one of these fields matches the aim.
    std::vector<int> filter;
    // Empty means no filtering.
    std::string aim;
};

// Hits at the start of a field go to the front list, hits further in to the back list. The front
// list is reversed at the end, while the back list keeps block order.
QStringList ReferenceSearch(const std::string &block, const Rules &rules, const std::string &typed, int maxMatches)
{
    QStringList front, back;
    for (const std::string &record : Records(block)) {
        const std::vector<std::string> fields = Split(record);
        const auto match = [&](int field, const std::string &text) {
            // A field number beyond the end of a short record counts as a miss.
            return size_t(field) <= fields.size() ? ReferenceMatch(fields[size_t(field - 1)], text) : -1;
        };
        // An empty aim lets every record pass, while an aim without filter fields lets none pass.
        bool passes = rules.aim.empty();
        for (int field : rules.filter)
            passes = passes || match(field, rules.aim) >= 0;
        if (!passes)
            continue;
        // The first field in search order that matches decides between front and back. Later
        // fields are not looked at, even if they would give a prefix hit.
        for (int field : rules.order) {
            const int at = match(field, typed);
            if (at < 0)
                continue;
            (at == 0 ? front : back) << QString::fromStdString(record);
            break;
        }
        // The check comes after the record is added, so a maximum of 83 lists up to 84 records.
        if (front.size() + back.size() > maxMatches)
            break;
    }
    std::reverse(front.begin(), front.end());
    return front + back;
}

// Patient-like records; the last one holds a text no other record has.
std::string GeneratedBlock()
{
    const char *const surnames[] = {"张", "王", "李", "赵", "欧阳"};
    const char *const given[] = {"伟", "芳", "娜", "敏", "静"};
    // The fixed seed gives a build the same block on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::string block;
    for (int i = 0; i < 3000; ++i) {
        std::string spell;
        // Two to four letters, about three in four of them small.
        for (int k = 2 + pick(3); k > 0; --k)
            spell += char((pick(4) ? 'a' : 'A') + pick(26));
        // The number is padded to eight digits, so record 1234 carries "00001234", which is one of
        // the queries.
        std::string record = std::to_string(pick(2)) + "|" + std::string(8 - std::to_string(i).size(), '0') +
                             std::to_string(i) + "|" + spell + "|" + surnames[pick(5)] + given[pick(5)] + "|";
        // The record ends after the bar behind the name, so its fifth field is empty and fields 6
        // and 8 do not exist.
        if (pick(10) == 0) { // a short record
            block += record + '\0';
            continue;
        }
        record += (pick(8) ? "0571" + std::to_string(1000000 + pick(9000000)) : "") + "|139" +
                  std::to_string(10000000 + pick(90000000)) + "|D01|D02|" + std::string(size_t(pick(40)), 'f') +
                  std::to_string(i) + std::string(size_t(pick(7)), ' ');
        block += record + '\0';
    }
    block += "0|00003000|lastonly" + std::string(70, 'q') + "|末位|05710000000|13900000000|D01|D02|z";
    // The first NUL ends the last record, the second ends the block.
    block += std::string(1, '\0') + '\0';
    return block;
}

struct Query {
    const char *name;
    // Must be given in small letters, because the tests lower the records but not this text.
    const char *typed;
};

const Query kQueries[] = {
    {"prefix of initials", "zw"},
    {"middle of initials", "aq"},
    {"mixed-case initials", "qz"},
    {"Chinese", "张伟"},
    {"Chinese, two-character surname", "欧阳静"},
    {"digits", "1395"},
    {"record number", "00001234"},
    {"phone piece", "057112"},
    {"no hit", "xq9z"},
    {"hit in the last record", "lastonly"},
    {"longer than a line", "lastonlyqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"},
    {"across fields, never a match", "d01|d02"},
    {"across fields into the name", "|张"},
    {"only in a field not searched", "ffff"},
    {"one byte, over the limit", "q"},
};

} // namespace

TEST(BlockSearch, SameResultsAsAPlainSearchAtEveryAlignment)
{
    const std::string block = GeneratedBlock();
    // These numbers must stay the same as the strings handed to the search below, or the two sides
    // search different fields.
    const Rules plain{{3, 4, 2, 5, 6}, {}, {}};
    const Rules filtered{{3, 4, 2, 5, 6}, {1, 8}, "1"};
    // Filled again by every query, as the search edit does.
    RecordMatches reused;
    for (const Rules &rules : {plain, filtered}) {
        RecordSearch search;
        search.SetSearchOrder(QStringLiteral("3|4|2|5|6"));
        search.SetFilterString(rules.filter.empty() ? QString() : QStringLiteral("1|8"));
        search.SetFilterAim(QString::fromStdString(rules.aim));
        for (const Query &query : kQueries) {
            SCOPED_TRACE(query.name);
            // The shift does not change the records, so one reference result serves all 64 starts.
            const QStringList expected = ReferenceSearch(block, rules, query.typed, 83);
            const QString typed = QString::fromUtf8(query.typed);
            for (size_t shift = 0; shift < 64; ++shift) {
                // The NULs in front only move the block in memory. The search is started behind
                // them, as it would otherwise see an empty block.
                const std::string shifted = std::string(shift, '\0') + block;
                ASSERT_EQ(search.Search(shifted.c_str() + shift, nullptr, typed, 83), expected) << shift;
            }
            search.Search(block.c_str(), nullptr, typed, 83, reused);
            ASSERT_EQ(reused.ToList(), expected);
        }
    }
}

// Every reader finds exactly the records that hold the text, in order, and
// nothing in an empty block.
TEST(BlockSearch, EveryReaderFindsTheRecordsHoldingTheText)
{
    const std::string block = GeneratedBlock();
    const std::vector<std::string> records = Records(block);
    for (const auto reader : {BlockScanner::Reader::Fastest, BlockScanner::Reader::Sse2, BlockScanner::Reader::Bytes}) {
        for (const Query &query : kQueries) {
            SCOPED_TRACE(query.name);
            std::vector<std::string> expected;
            for (const std::string &record : records) {
                // The whole record is compared, bars included, so "d01|d02" has hits here although
                // the field search above finds none.
                if (Lowered(record).find(query.typed) != std::string::npos)
                    expected.push_back(record);
            }
            const BlockScanner scanner(query.typed, reader);
            for (size_t shift : {0, 1, 31, 63}) {
                const std::string shifted = std::string(shift, '\0') + block;
                std::vector<std::string> found;
                // NextRecord gives the start of the next record holding the text, or null at the
                // end. The step over the record and its NUL keeps the same record from being found
                // twice.
                for (const char *r = shifted.c_str() + shift; (r = scanner.NextRecord(r)); r += found.back().size() + 1)
                    found.emplace_back(r);
                EXPECT_EQ(found, expected) << int(reader) << " " << shift;
            }
            const char empty[2] = {'\0', '\0'};
            EXPECT_EQ(scanner.NextRecord(empty), nullptr);
        }
    }
}
