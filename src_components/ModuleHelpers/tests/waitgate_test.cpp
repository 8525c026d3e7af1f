// Work another desk or a timer started while a save waits runs after the
// wait, in the order it came, never inside it.
#include "messagebox.h"
#include "savewait.h"
#include "serverwait.h"
#include "shownwindowanswer.h"
#include "waitgate.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace {

void SettleGate()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A save whose work waits on the worker until until holds: the interface
// thread's part is done meanwhile, however busy the machine.
bool SaveUntil(CSaveWait &wait, const std::function<bool()> &until, const std::function<void()> &during = {})
{
    return wait.Run([until, during] {
        if (during)
            during();
        EXPECT_TRUE(AwaitServer(until));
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

// Held pieces noted as they are deferred, so that the worker can go on once
// the interface thread has deferred its own.
struct Deferred {
    std::atomic<int> count = 0;
    void Defer(const std::function<void()> &work)
    {
        CWaitGate::Defer(work);
        ++count;
    }
    std::function<bool()> Reached(int n)
    {
        return [this, n] { return count >= n; };
    }
};

TEST(WaitGate, WorkOfOtherThreadsAndTimersRunsAfterTheWaitInOrder)
{
    Ran ran;
    Deferred deferred;
    QTimer::singleShot(0, [&] { deferred.Defer(ran.Note(1)); });
    // A timer's piece after the worker's.
    QTimer later;
    QObject::connect(&later, &QTimer::timeout, [&] {
        if (deferred.count == 2) {
            later.stop();
            deferred.Defer(ran.Note(3));
        }
    });
    later.start(5);
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SaveUntil(wait, deferred.Reached(3), [&] {
        EXPECT_TRUE(AwaitServer(deferred.Reached(1)));
        deferred.Defer(ran.Note(2));   // from the worker's thread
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
    Deferred deferred;
    std::atomic<bool> innerEnded = false;
    QTimer::singleShot(0, [&] { deferred.Defer(ran.Note(1)); });
    QTimer::singleShot(0, [&] {
        CSaveWait inner(nullptr, nullptr);
        SaveUntil(inner, deferred.Reached(1));
        innerEnded = true;
        deferred.Defer(ran.Note(2));
    });
    CSaveWait outer(nullptr, nullptr);
    ASSERT_TRUE(SaveUntil(outer, deferred.Reached(2)));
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
    Deferred deferred;
    auto gone = std::make_unique<QObject>();
    bool secondRanInsideFirst = false;
    // The interface thread's loop turns while the first piece's own wait runs.
    std::atomic<int> turns = 0;
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] { ++turns; });
    turning.start(5);
    QTimer::singleShot(0, [&] {
        deferred.Defer([&] {
            ran.order.push_back(1);
            CSaveWait own(nullptr, nullptr);
            const int from = turns;
            SaveUntil(own, [&turns, from] { return turns >= from + 5; });
            secondRanInsideFirst = ran.order.size() > 1;
        });
        CWaitGate::Defer(gone.get(), ran.Note(99));
        deferred.Defer(ran.Note(2));
        gone.reset();
    });
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SaveUntil(wait, deferred.Reached(2)));
    SettleGate();
    EXPECT_TRUE(RunEventsUntilHolds([&] { return ran.order.size() >= 2; }));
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
    std::atomic<int> ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(40);
    CSaveWait wait(nullptr, nullptr);
    ASSERT_TRUE(SaveUntil(wait, [&] { return ticks >= 2; }));
    timer.stop();
    EXPECT_EQ(reloads, 0);
    SettleGate();
    EXPECT_GE(reloads, 1);
    EXPECT_FALSE(reloadedInside);
}

} // namespace
