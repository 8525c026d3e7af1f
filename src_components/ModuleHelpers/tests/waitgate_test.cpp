// Work another desk or a timer started while a save waits runs after the
// wait, in the order it came, never inside it.
#include "messagebox.h"
#include "savewait.h"
#include "shownwindowanswer.h"
#include "waitgate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

void SettleGate()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A save that takes its time; during may start work of other threads.
bool SlowSave(CSaveWait &wait, int ms, const std::function<void()> &during = {})
{
    return wait.Run([ms, during] {
        if (during)
            during();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    });
}

struct Ran {
    std::vector<int> order;
    bool insideAWait = false;
    std::function<void()> Note(int id)
    {
        return [this, id] {
            insideAWait = insideAWait || CWaitGate::Waiting();
            order.push_back(id);
        };
    }
};

TEST(WaitGate, WorkOfOtherThreadsAndTimersRunsAfterTheWaitInOrder)
{
    Ran ran;
    QTimer::singleShot(30, [&] { CWaitGate::Defer(ran.Note(1)); });
    QTimer::singleShot(150, [&] { CWaitGate::Defer(ran.Note(3)); });
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SlowSave(wait, 300, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        CWaitGate::Defer(ran.Note(2));   // from the worker's thread
    }));
    EXPECT_TRUE(ran.order.empty()) << "nothing before the window's own code after the wait";
    SettleGate();
    EXPECT_EQ(ran.order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(ran.insideAWait);
    // Nothing held: work runs at once.
    CWaitGate::Defer(ran.Note(4));
    EXPECT_EQ(ran.order.back(), 4);
}

TEST(WaitGate, NestedWaitsHoldUntilTheOutermostEnds)
{
    Ran ran;
    bool innerEnded = false;
    QTimer::singleShot(30, [&] {
        CSaveWait inner(nullptr, nullptr);
        SlowSave(inner, 100, [] {});
        innerEnded = true;
        CWaitGate::Defer(ran.Note(2));
    });
    QTimer::singleShot(10, [&] { CWaitGate::Defer(ran.Note(1)); });
    CSaveWait outer(nullptr, nullptr);
    ASSERT_TRUE(SlowSave(outer, 400));
    EXPECT_TRUE(innerEnded);
    EXPECT_TRUE(ran.order.empty());
    SettleGate();
    EXPECT_EQ(ran.order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(ran.insideAWait);
}

// A held piece that starts a wait of its own: the pieces behind it wait for
// that wait's end too; a piece whose object went meanwhile is dropped.
TEST(WaitGate, HeldWorkThatWaitsKeepsTheRestBehindIt)
{
    Ran ran;
    auto gone = std::make_unique<QObject>();
    bool secondRanInsideFirst = false;
    QTimer::singleShot(20, [&] {
        CWaitGate::Defer([&] {
            ran.order.push_back(1);
            CSaveWait own(nullptr, nullptr);
            SlowSave(own, 100);
            secondRanInsideFirst = ran.order.size() > 1;
        });
        CWaitGate::Defer(gone.get(), ran.Note(99));
        CWaitGate::Defer(ran.Note(2));
        gone.reset();
    });
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SlowSave(wait, 150));
    SettleGate();
    EXPECT_FALSE(secondRanInsideFirst);
    EXPECT_EQ(ran.order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(ran.insideAWait);
}

// Work held during a save's wait runs once the handler that waited has
// returned: not inside the box or dialog it shows after the wait, whose loop
// runs first.
TEST(WaitGate, HeldWorkRunsOnceTheHandlerThatWaitedHasReturned)
{
    const struct {
        const char *name;
        std::function<void()> followUp;
    } cases[] = {
        {"a box after the wait", [] { ShowMessageBox(QStringLiteral("保存成功！"), QString()); }},
        {"a dialog after the wait",
         [] {
             QDialog dialog;
             auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
             ok->setDefault(true);
             QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
             dialog.exec();
         }},
        {"nothing after the wait", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CShownWindowAnswer answer(CShownWindowAnswer::By::Enter);
        Ran ran;
        bool handlerReturned = false;
        bool ranInsideTheHandler = false;
        QTimer::singleShot(0, [&] {
            CSaveWait wait(nullptr, nullptr);
            wait.Run([&] {
                CWaitGate::Defer(ran.Note(1));   // another desk's record, from a worker
                return true;
            });
            if (c.followUp)
                c.followUp();
            ranInsideTheHandler = !ran.order.empty();
            handlerReturned = true;
        });
        EXPECT_TRUE(RunEventsUntilHolds([&] { return handlerReturned && !ran.order.empty(); }));
        EXPECT_FALSE(ranInsideTheHandler);
        EXPECT_EQ(ran.order, (std::vector<int>{1}));
        EXPECT_FALSE(ran.insideAWait);
    }
}

// A wait before the program's loop runs (its start): no handler to return
// to, so the first loop runs what the wait held.
TEST(WaitGate, AfterAWaitOutsideAnyLoopTheFirstLoopRunsTheHeldWork)
{
    Ran ran;
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(wait.Run([&] {
        CWaitGate::Defer(ran.Note(1));
        return true;
    }));
    QEventLoop programLoop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &programLoop, [&] {
        if (!ran.order.empty())
            programLoop.quit();
    });
    look.start(10);
    QTimer::singleShot(30000, &programLoop, &QEventLoop::quit);   // a ceiling
    programLoop.exec();
    EXPECT_EQ(ran.order, (std::vector<int>{1}));
    EXPECT_FALSE(ran.insideAWait);
}

// A timer that reloads a list: its ticks during a wait run after it.
TEST(WaitGate, ATimersReloadWaitsForTheSave)
{
    QObject owner;
    QTimer timer;
    int reloads = 0;
    bool reloadedInside = false;
    CWaitGate::OnTimeout(&timer, &owner, [&] {
        reloadedInside = reloadedInside || CWaitGate::Waiting();
        ++reloads;
    });
    timer.start(40);
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SlowSave(wait, 300));
    timer.stop();
    EXPECT_EQ(reloads, 0);
    SettleGate();
    EXPECT_GE(reloads, 1);
    EXPECT_FALSE(reloadedInside);
}

} // namespace
