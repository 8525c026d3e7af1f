// A window's read on a worker: the interface thread runs on while it waits,
// a second start is refused, the result is applied on the interface thread
// (after a save's wait when one runs) and dropped once its owner is gone,
// whose end never waits for the read.
#include "backgroundread.h"
#include "eventwait.h"
#include "waitgate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

void RunEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(BackgroundRead, WaitsOffTheInterfaceThreadAndAppliesOnIt)
{
    std::atomic<bool> release{false};
    QThread *readOn = nullptr;
    QThread *appliedOn = nullptr;
    int applied = 0;
    CBackgroundRead read;
    ASSERT_TRUE(read.Start([&] {
        readOn = QThread::currentThread();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return CBackgroundRead::Apply([&] {
            appliedOn = QThread::currentThread();
            ++applied;
        });
    }));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    RunEventsFor(200);
    EXPECT_GE(ticks, 3) << "the interface thread ran on";
    EXPECT_TRUE(read.Busy());
    EXPECT_FALSE(read.Start([] { return CBackgroundRead::Apply(); })) << "one read at a time";

    {
        CWaitGate::Hold saving;   // a save's wait when the result comes back
        release = true;
        RunEventsFor(200);
        EXPECT_EQ(applied, 0);
        EXPECT_TRUE(read.Busy());
    }
    RunEventsFor(100);
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(read.Busy());
    EXPECT_NE(readOn, QThread::currentThread());
    EXPECT_EQ(appliedOn, QThread::currentThread());
    EXPECT_TRUE(read.Start([] { return CBackgroundRead::Apply(); })) << "the next read starts";
    RunEventsFor(50);
}

// A view closed while its read waits in the server: its end does not wait
// for the read, the interface thread runs on, and the read's result, once
// it comes, is dropped.
TEST(BackgroundRead, AnOwnerGoneWhileItsReadWaitsAbandonsIt)
{
    std::atomic<bool> release{false};
    std::atomic<bool> readEnded{false};
    auto resultGone = std::make_shared<std::atomic<bool>>(false);
    int applied = 0;
    {
        CBackgroundRead read;
        ASSERT_TRUE(read.Start([&, resultGone] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            readEnded = true;
            // Its result goes with the last copy of what it captured.
            std::shared_ptr<void> token(nullptr, [resultGone](void *) { *resultGone = true; });
            return CBackgroundRead::Apply([&applied, token] { ++applied; });
        }));
    }
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_TRUE(RunEventsUntilHolds([&] { return ticks >= 3; })) << "the interface thread runs on";
    EXPECT_FALSE(readEnded) << "the read still waits";

    release = true;
    EXPECT_TRUE(RunEventsUntilHolds([&] { return resultGone->load(); })) << "the read ended and its result went";
    EXPECT_EQ(applied, 0);
}

} // namespace
