// The tracking query's lines, handed in any order, gathered per receipt:
// each receipt once with all its items, kept when one of its lines
// qualifies, ordered by day and then by id without letter case.
#include "trackreceiptgroups.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TrackLine {
    const char *id, *date, *name;
    bool qualifies;
};

QString GroupedReceipts(std::initializer_list<TrackLine> lines)
{
    CTrackReceiptGroups groups;
    for (const TrackLine &line : lines) {
        const qsizetype place = groups.Find(QByteArray(line.id), QByteArray(line.date), [&line] {
            TrackQueries::TRACK_RECEIPT receipt;
            receipt.id = QString::fromUtf8(line.id);
            return receipt;
        });
        groups.AddItem(place, QString::fromUtf8(line.name), line.qualifies);
    }
    QStringList shown;
    for (const TrackQueries::TRACK_RECEIPT &receipt : groups.Sorted())
        shown << receipt.id + QLatin1Char('=') + receipt.items;
    return shown.join(QLatin1Char(' '));
}

TEST(ChargeTrackGroups, LinesOfAReceiptMeetWhereverTheyCome)
{
    EXPECT_EQ(GroupedReceipts({{"r2", "20260302", "拔牙", true},
                               {"r1", "20260302", "洗牙", true},
                               {"r2", "20260302", "补牙", true},
                               {"r0", "20260303", "洗牙", true}}),
              QStringLiteral("r1=洗牙; r2=拔牙;补牙; r0=洗牙;"));
}

TEST(ChargeTrackGroups, OneQualifyingLineKeepsTheWholeReceipt)
{
    EXPECT_EQ(GroupedReceipts({{"r1", "20260302", "洗牙", false},
                               {"r2", "20260302", "补牙", false},
                               {"r1", "20260302", "拔牙", true}}),
              QStringLiteral("r1=洗牙;拔牙;"));
}

TEST(ChargeTrackGroups, IdsOfADayCompareWithoutLetterCase)
{
    EXPECT_EQ(GroupedReceipts({{"b1", "20260302", "a", true},
                               {"A2", "20260302", "b", true},
                               {"C0", "20260301", "c", true},
                               {"a1", "20260302", "d", true}}),
              QStringLiteral("C0=c; a1=d; A2=b; b1=a;"));
}

} // namespace
