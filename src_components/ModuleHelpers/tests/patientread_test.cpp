// The current patient's rows read on a worker: the interface thread runs on
// while a read waits, and rows of a patient no longer chosen are never shown.
#include "patientread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void RunEventsUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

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
    RunEventsUntil([] { return false; }, 150);
    EXPECT_GE(ticks, 3) << "the interface thread ran on while the read waited";
    read.Read(QStringLiteral("p2"), rows);
    read.Read(QStringLiteral("p3"), rows);
    EXPECT_TRUE(read.Busy());
    EXPECT_EQ(reads, 1) << "one read at a time";

    released = true;
    RunEventsUntil([&] { return !read.Busy(); }, 5000);
    EXPECT_FALSE(read.Busy());
    EXPECT_EQ(shown, QStringList({QStringLiteral("p3")})) << "p1's rows came back after p3 was chosen";
    EXPECT_EQ(reads, 2) << "p2 was never read";

    read.Read(QStringLiteral("p1"), rows);
    RunEventsUntil([&] { return !read.Busy(); }, 5000);
    EXPECT_EQ(shown, QStringList({QStringLiteral("p3"), QStringLiteral("p1")}));
}

TEST(PatientRead, AViewGoneWhileItsReadWaitsShowsNothing)
{
    std::atomic<bool> released{false};
    bool shown = false;
    {
        CPatientRead read;
        read.Read(QStringLiteral("p1"), [&](const QString &) -> CBackgroundRead::Apply {
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return [&shown] { shown = true; };
        });
        QTimer::singleShot(50, [&] { released = true; });
        RunEventsUntil([&] { return released.load(); }, 2000);
    }
    RunEventsUntil([] { return false; }, 100);
    EXPECT_FALSE(shown);
}

} // namespace
