// The tracking query's lines, handed in any order, gathered per receipt:
// each receipt once with all its items, kept when one of its lines
// qualifies, ordered by day and then by id without letter case.
#include "trackreceiptgroups.h"

#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace {

struct TrackLine {
    const char *id, *date, *name;
    bool qualifies;
};

// Feeds the lines through Find and AddItem as a query loop would and returns "id=items" per
// receipt, parted by blanks, so that one string checks grouping, filter and order.
QString GroupedReceipts(const std::vector<TrackLine> &lines)
{
    CTrackReceiptGroups groups;
    for (const TrackLine &line : lines) {
        // Lines with the same id and day must come back to the same place, whatever lines stood
        // between them. The callable builds the receipt with its id alone; the items come through
        // AddItem.
        const qsizetype place = groups.Find(QByteArray(line.id), QByteArray(line.date), [&line] {
            TrackQueries::TRACK_RECEIPT receipt;
            receipt.id = QString::fromUtf8(line.id);
            return receipt;
        });
        // The item is handed over even when its line does not qualify: r1 shows 洗牙 from such a
        // line beside the qualifying 拔牙, while r2, with no qualifying line, is left out.
        groups.AddItem(place, QString::fromUtf8(line.name), line.qualifies);
    }
    QStringList shown;
    for (const TrackQueries::TRACK_RECEIPT &receipt : groups.Sorted())
        shown << receipt.id + QLatin1Char('=') + receipt.items;
    return shown.join(QLatin1Char(' '));
}

struct TrackGroupsCase {
    const char *name;
    std::vector<TrackLine> lines;
    const char *shown;
};

// In the last case C0 leads by its earlier day. A plain byte order would then put A2 before a1,
// since "A" is 0x41 and "a" 0x61.
const TrackGroupsCase kTrackGroupsCases[] = {
    {"LinesOfAReceiptMeetWhereverTheyCome",
     {{"r2", "20260302", "拔牙", true}, {"r1", "20260302", "洗牙", true}, {"r2", "20260302", "补牙", true},
      {"r0", "20260303", "洗牙", true}},
     "r1=洗牙; r2=拔牙;补牙; r0=洗牙;"},
    {"OneQualifyingLineKeepsTheWholeReceipt",
     {{"r1", "20260302", "洗牙", false}, {"r2", "20260302", "补牙", false}, {"r1", "20260302", "拔牙", true}},
     "r1=洗牙;拔牙;"},
    {"IdsOfADayCompareWithoutLetterCase",
     {{"b1", "20260302", "a", true}, {"A2", "20260302", "b", true}, {"C0", "20260301", "c", true},
      {"a1", "20260302", "d", true}},
     "C0=c; a1=d; A2=b; b1=a;"},
};

class ChargeTrackGroups : public ::testing::TestWithParam<TrackGroupsCase>
{
};

TEST_P(ChargeTrackGroups, ShowTheQualifyingReceiptsInOrder)
{
    EXPECT_EQ(GroupedReceipts(GetParam().lines), QString::fromUtf8(GetParam().shown));
}

// GoogleTest takes these names into the test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Charge, ChargeTrackGroups, ::testing::ValuesIn(kTrackGroupsCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
