// The current patient's rows read on a worker: the interface thread runs on
// while a read waits, and rows of a patient no longer chosen are never shown.
#include "eventwait.h"
#include "patientread.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

TEST(PatientRead, AWaitingReadHoldsNothingAndOnlyTheLastPatientIsShown)
{
    std::atomic<bool> released{false};
    std::atomic<int> reads{0};
    QStringList shown;
    CPatientRead read;
    // A read waits while its table is held; each shows the patient it read.
    const auto rows = [&](const QString &patient) -> CBackgroundRead::Apply {
        ++reads;
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return [&shown, patient] { shown << patient; };
    };
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    read.Read(QStringLiteral("p1"), rows);
    EXPECT_TRUE(RunEventsUntilHolds([&] { return ticks >= 3; })) << "the interface thread ran on while the read waited";
    read.Read(QStringLiteral("p2"), rows);
    read.Read(QStringLiteral("p3"), rows);
    EXPECT_TRUE(read.Busy());
    EXPECT_EQ(reads, 1) << "one read at a time";

    released = true;
    EXPECT_TRUE(RunEventsUntilHolds([&] { return !read.Busy(); }));
    EXPECT_EQ(shown, QStringList({QStringLiteral("p3")})) << "p1's rows came back after p3 was chosen";
    EXPECT_EQ(reads, 2) << "p2 was never read";

    read.Read(QStringLiteral("p1"), rows);
    EXPECT_TRUE(RunEventsUntilHolds([&] { return !read.Busy(); }));
    EXPECT_EQ(shown, QStringList({QStringLiteral("p3"), QStringLiteral("p1")}));
}

TEST(PatientRead, AViewGoneWhileItsReadWaitsShowsNothing)
{
    std::atomic<bool> reading{false};
    std::atomic<bool> released{false};
    auto resultGone = std::make_shared<std::atomic<bool>>(false);
    bool shown = false;
    {
        CPatientRead read;
        read.Read(QStringLiteral("p1"), [&, resultGone](const QString &) -> CBackgroundRead::Apply {
            reading = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Its result goes with the last copy of what it captured.
            std::shared_ptr<void> token(nullptr, [resultGone](void *) { *resultGone = true; });
            return [&shown, token] { shown = true; };
        });
        ASSERT_TRUE(RunEventsUntilHolds([&] { return reading.load(); }));
    }
    released = true;
    EXPECT_TRUE(RunEventsUntilHolds([&] { return resultGone->load(); })) << "the read ended and its result went";
    EXPECT_FALSE(shown);
}

} // namespace
