// The detail log's visit kinds: the day of a line's time and its patient
// find the kind of that day's visit, the later visit of a day winning, as
// the visits come in the order of their times.
#include "visitkinds.h"

#include <gtest/gtest.h>

TEST(VisitKindsTest, LineFindsTheLastVisitOfItsDayAndPatient)
{
    CVisitKinds kinds;
    kinds.Add(QStringLiteral("2026-03-15 08:00:00"), QStringLiteral("P1"), true);
    kinds.Add(QStringLiteral("2026-03-15 09:30:00"), QStringLiteral("P2"), true);
    kinds.Add(QStringLiteral("2026-03-15 15:00:00"), QStringLiteral("P1"), false);   // the later one of the day
    kinds.Add(QStringLiteral("2026-03-16 10:00:00"), QStringLiteral("P1"), true);
    kinds.Add(QStringLiteral("2026-03-16 10:00:00"), QStringLiteral("P10"), false);
    kinds.Seal();
    EXPECT_EQ(kinds.size(), 4);
    const struct {
        const char *time;
        const char *patient;
        const char *kind;
    } cases[] = {
        {"2026-03-15 17:45:10", "P1", "复"}, {"2026-03-15", "P2", "初"},   {"2026-03-16 11:00:00", "P1", "初"},
        {"2026-03-16 11:00:00", "P10", "复"}, {"2026-03-16 11:00:00", "P", ""}, {"2026-03-17 11:00:00", "P1", ""},
        {"", "P1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.time) + " " + c.patient);
        EXPECT_EQ(kinds.KindOf(QString::fromUtf8(c.time), QString::fromUtf8(c.patient)), QString::fromUtf8(c.kind));
    }
}
