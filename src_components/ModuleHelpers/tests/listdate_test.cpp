// The one form of a day in lists, from each way a column stores it, and what
// is not a day left as stored.
#include "listdate.h"

#include <gtest/gtest.h>

namespace {

struct ListDateCase {
    const char *stored;
    const char *shown;
};

const ListDateCase kListDateCases[] = {
    {"20261216", "2026-12-16"},
    {"2026-12-16", "2026-12-16"},
    {"2026-12-16 09:30:05", "2026-12-16 09:30:05"},
    {"20261216 09:30", "2026-12-16 09:30"},
    {"20240229", "2024-02-29"},
    {"", ""},
    {"202612", "202612"},
    {"2026121", "2026121"},
    {"20260230", "20260230"},
    {"2026-02-30", "2026-02-30"},
    {"2026-12-1", "2026-12-1"},
    {"202612160", "202612160"},
    {"2026-12-16x", "2026-12-16x"},
    {"00000000", "00000000"},
    {"0000-00-00", "0000-00-00"},
    {"abcdefgh", "abcdefgh"},
    {"2026-__-__", "2026-__-__"},
    {"无", "无"},
};

TEST(ListDate, EveryStoredFormShowsOneFormAndJunkStaysAsStored)
{
    for (const ListDateCase &c : kListDateCases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ListDate(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown));
    }
}

} // namespace
