// A save that waits keeps its window alive and shows it after a while; a
// failure is told as the server's trouble (busy or gone) or as a refusal.
#include "savewait.h"
#include "systemtexts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <thread>

namespace {


void FakeDbSend(int id, intptr_t, intptr_t b)
{
    if (id == PM_DB_GET_RECORDSET && b)
        *reinterpret_cast<IDbRecordset **>(b) = nullptr;   // only asked when it is gone
}

struct WaitCase {
    const char *name;
    int takesMs;
    bool saves;
    bool serverGone;
    bool noticeShown;
    const char *told;   // "" when saved
};

TEST(SaveWait, ShowsTheWaitAndToldWhyItFailed)
{
    const WaitCase cases[] = {
        {"quick save", 0, true, false, false, ""},
        {"slow save", 900, true, false, true, ""},
        {"refused at once, server answers", 0, false, false, false, SystemText::kOperationFailed},
        {"server gone", 0, false, true, false, SystemText::kDatabaseBusy},
        {"timed out waiting for a lock", 900, false, false, true, SystemText::kDatabaseBusy},
    };
    QWidget window;
    window.resize(300, 200);
    window.show();
    for (const WaitCase &c : cases) {
        SCOPED_TRACE(c.name);
        CSaveWait wait(&window, c.serverGone ? &FakeDbSend : nullptr);
        wait.SetShowAfter(200);
        wait.SetBusyAfter(800);
        bool noticeSeen = false;
        bool cursorSeen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *notice = window.findChild<QLabel *>(QStringLiteral("savingNotice"))) {
                noticeSeen = noticeSeen || (notice->isVisible() && notice->text() == QString::fromUtf8(SystemText::kSaving));
            }
            cursorSeen = cursorSeen || QApplication::overrideCursor() != nullptr;
        });
        look.start(50);
        const bool saved = wait.Run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.takesMs));
            return c.saves;
        });
        look.stop();
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(noticeSeen, c.noticeShown);
        EXPECT_EQ(cursorSeen, c.noticeShown);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is given back";
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("savingNotice")), nullptr);
        EXPECT_EQ(wait.FailureText(), QString::fromUtf8(c.told));
    }
}

// A save with an outcome of its own: only the failed outcomes are told by
// the wait; a refusal of the window's is the server's answer.
TEST(SaveWait, OutcomesOtherThanFailedAreAnswers)
{
    enum class Outcome { Done, Refused, Failed, NoConnection };
    const struct {
        const char *name;
        Outcome outcome;
        const char *told;
    } cases[] = {
        {"stored", Outcome::Done, ""},
        {"refused by the window's own check", Outcome::Refused, ""},
        {"failed", Outcome::Failed, SystemText::kOperationFailed},
        {"no connection, server gone", Outcome::NoConnection, SystemText::kDatabaseBusy},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CSaveWait wait(nullptr, c.outcome == Outcome::NoConnection ? &FakeDbSend : nullptr);
        const Outcome outcome = wait.RunFor<Outcome>([&c] { return c.outcome; }, {Outcome::Failed, Outcome::NoConnection});
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(wait.FailureText(), QString::fromUtf8(c.told));
    }
}

} // namespace
