// A save that waits keeps its window alive and shows it after a while; a
// failure is told as the server's trouble (busy or gone) or as a refusal.
#include "messagebox.h"
#include "savewait.h"
#include "serverwait.h"
#include "shownwindowanswer.h"
#include "systemtexts.h"
#include "waitgate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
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
        std::atomic<bool> noticeSeen = false;
        std::atomic<bool> cursorSeen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto *notice = window.findChild<QLabel *>(QStringLiteral("savingNotice"))) {
                if (notice->isVisible() && notice->text() == QString::fromUtf8(SystemText::kSaving))
                    noticeSeen = true;
            }
            if (QApplication::overrideCursor() != nullptr)
                cursorSeen = true;
        });
        look.start(50);
        const bool saved = wait.Run([&] {
            // At least as long as the case's save, and until its notice was seen.
            std::this_thread::sleep_for(std::chrono::milliseconds(c.takesMs));
            if (c.noticeShown) {
                EXPECT_TRUE(AwaitServer([&] { return noticeSeen && cursorSeen; }));
            }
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

// A window with a button and a line edit, as a dialog that saves.
struct InputWindow {
    InputWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("保存"), &window);
        edit = new QLineEdit(QStringLiteral("kept"), &window);
        layout->addWidget(button);
        layout->addWidget(edit);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        edit->setFocus();
    }
    QWidget window;
    QPushButton *button;
    QLineEdit *edit;
    int clicks = 0;
};

void PostClick(QWidget *target)
{
    const QPointF at = QPointF(target->rect().center());
    const QPointF global = QPointF(target->mapToGlobal(at.toPoint()));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(target, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            Qt::NoModifier));
}

void PostKey(QWidget *target, Qt::Key key, const QString &text)
{
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QCoreApplication::postEvent(target, new QKeyEvent(type, key, Qt::NoModifier, text));
}

void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Input made while a save waits is dropped, never handed over once it has
// ended; the same input after the wait still arrives, so the drop is the wait's.
TEST(SaveWait, InputMadeDuringTheWaitIsDropped)
{
    const struct {
        const char *name;
        std::function<void(InputWindow &)> input;
    } cases[] = {
        {"a posted click on the button", [](InputWindow &w) { PostClick(w.button); }},
        {"a posted key on the line edit", [](InputWindow &w) { PostKey(w.edit, Qt::Key_X, QStringLiteral("x")); }},
        {"a click as the test library makes it", [](InputWindow &w) { QTest::mouseClick(w.button, Qt::LeftButton); }},
        {"keys as the test library makes them", [](InputWindow &w) { QTest::keyClicks(w.edit, QStringLiteral("yz")); }},
        {"Space on the button", [](InputWindow &w) { QTest::keyClick(w.button, Qt::Key_Space); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputWindow w;
        CSaveWait wait(&w.window, nullptr);
        std::atomic<bool> made = false;
        QTimer::singleShot(0, [&] {
            c.input(w);
            made = true;
        });
        EXPECT_TRUE(wait.Run([&] {
            // The save ends once the input was made inside its wait.
            return AwaitServer([&] { return made.load(); });
        }));
        Settle();
        EXPECT_EQ(w.clicks, 0);
        EXPECT_EQ(w.edit->text(), QStringLiteral("kept"));

        c.input(w);
        Settle();
        EXPECT_TRUE(w.clicks == 1 || w.edit->text() != QStringLiteral("kept")) << "input after the wait arrives";
    }
}

// A box asked for while a save waits (a timer's work, a worker's blocking
// hand-over as a voucher's print or a picture's read makes) opens inside the
// wait, which cannot end before it closes: it takes a click and Enter, the
// wait ends and the desk takes input again.
TEST(SaveWait, ABoxOpenedDuringTheWaitIsAnswered)
{
    enum class From { Timer, WorkerHandOver };
    const struct {
        const char *name;
        From from;
        CShownWindowAnswer::By by;
    } cases[] = {
        {"a timer's box, clicked", From::Timer, CShownWindowAnswer::By::Click},
        {"a timer's box, Enter", From::Timer, CShownWindowAnswer::By::Enter},
        {"a worker's hand-over, clicked", From::WorkerHandOver, CShownWindowAnswer::By::Click},
        {"a worker's hand-over, Enter", From::WorkerHandOver, CShownWindowAnswer::By::Enter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        InputWindow desk;
        CShownWindowAnswer answer(c.by);
        bool shownInsideTheWait = false;
        answer.onShown = [&](QDialog *) { shownInsideTheWait = CWaitGate::Waiting(); };
        std::atomic<bool> answered{false};
        QMessageBox::StandardButton chosen = QMessageBox::NoButton;
        const auto ask = [&] {
            chosen = ShowMessageBox(QStringLiteral("无法连接图像服务器"), QString(), QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Warning);
            answered = true;
        };
        CSaveWait wait(&desk.window, nullptr);
        if (c.from == From::Timer)
            QTimer::singleShot(0, &desk.window, ask);
        const bool saved = wait.Run([&] {
            if (c.from == From::WorkerHandOver)
                QMetaObject::invokeMethod(QCoreApplication::instance(), ask, Qt::BlockingQueuedConnection);
            // The save ends only once the box is answered: it opens inside the wait.
            return AwaitServer([&] { return answered.load(); });
        });
        EXPECT_TRUE(saved) << "the box was answered inside the wait";
        EXPECT_TRUE(shownInsideTheWait);
        EXPECT_EQ(chosen, QMessageBox::Ok);

        QTest::mouseClick(desk.window.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          desk.button->mapTo(&desk.window, desk.button->rect().center()));
        EXPECT_TRUE(RunEventsUntilHolds([&] { return desk.clicks == 1; })) << "the desk takes input again";
    }
}

// An object a handler deletes later and then waits: Qt leaves its delete to
// the loop the handler was called from, never to the wait's own.
TEST(SaveWait, ADeleteLaterBeforeTheWaitRunsAfterIt)
{
    QPointer<QObject> doomed = new QObject;
    bool goneInsideTheWait = true;
    QEventLoop handlersLoop;
    QTimer::singleShot(0, &handlersLoop, [&] {
        doomed->deleteLater();
        CSaveWait wait(nullptr, nullptr);
        wait.Run([] { return true; });
        goneInsideTheWait = doomed.isNull();
        handlersLoop.quit();
    });
    handlersLoop.exec();
    EXPECT_FALSE(goneInsideTheWait);
    EXPECT_TRUE(RunEventsUntilHolds([&] { return doomed.isNull(); }));
}

// The texts the wait's notice shows, in turn.
class NoticeTexts : public QObject {
public:
    NoticeTexts() { QCoreApplication::instance()->installEventFilter(this); }
    ~NoticeTexts() override { QCoreApplication::instance()->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *notice = qobject_cast<QLabel *>(watched);
        if (notice && notice->objectName() == QStringLiteral("savingNotice")
            && (event->type() == QEvent::Show || event->type() == QEvent::Resize) && notice->isVisible()
            && !seen.contains(notice->text()))
            seen << notice->text();
        return QObject::eventFilter(watched, event);
    }
};

// The notice says whether the wait reads or saves, and once the wait lasts
// that it waits for the server.
TEST(SaveWait, TheNoticeSaysWhatItWaitsFor)
{
    const struct {
        const char *name;
        bool reading;
        const char *first;
    } cases[] = {
        {"a save", false, SystemText::kSaving},
        {"a read", true, SystemText::kReading},
    };
    QWidget window;
    window.resize(300, 200);
    window.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = QString::fromUtf8(c.first);
        const QString later = first + QString::fromUtf8(SystemText::kWaitingForServer);
        NoticeTexts notice;
        std::atomic<bool> sawLater{false};
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] { sawLater = notice.seen.contains(later); });
        look.start(5);
        CSaveWait wait(&window, nullptr);
        if (c.reading)
            wait.SetReading();
        wait.SetShowAfter(10);
        wait.SetBusyAfter(100);
        EXPECT_TRUE(wait.Run([&] { return AwaitServer([&] { return sawLater.load(); }); }));
        EXPECT_EQ(notice.seen, QStringList({first, later}));
    }
}

// A window whose save waits cannot start it again (a focus change or a
// queued call reaching it inside the wait): that Run tries nothing and tells
// nothing. Another window's save still runs.
TEST(SaveWait, ASecondSaveOfTheWaitingWindowIsRefusedQuietly)
{
    QWidget window;
    auto *child = new QWidget(&window);
    QWidget other;
    window.show();
    other.show();
    const struct {
        const char *name;
        QWidget *target;
        bool refused;
    } cases[] = {
        {"the same window", &window, true},
        {"a widget inside it", child, true},
        {"another window", &other, false},
        {"no window", nullptr, false},
    };
    std::vector<QString> boxes;
    SetMessageBoxAnswerer([&](const MessageBoxRequest &request) {
        boxes.push_back(request.text);
        return QMessageBox::Ok;
    });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        bool innerRan = false;
        bool innerSaved = false;
        CSaveWait inner(c.target, nullptr);
        std::atomic<bool> innerDone = false;
        QTimer::singleShot(0, [&] {
            innerSaved = inner.Run([&] {
                innerRan = true;
                return true;
            });
            if (!innerSaved)
                ShowMessageBox(inner.ServerTrouble() ? inner.FailureText() : QStringLiteral("保存不正确"), QString());
            innerDone = true;
        });
        CSaveWait outer(&window, nullptr);
        // The outer save ends once the inner one was tried inside its wait.
        EXPECT_TRUE(outer.Run([&] { return AwaitServer([&] { return innerDone.load(); }); }));
        EXPECT_EQ(innerRan, !c.refused);
        EXPECT_EQ(innerSaved, !c.refused);
        EXPECT_EQ(inner.Refused(), c.refused);
        EXPECT_TRUE(inner.FailureText().isEmpty());
        EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();
        EXPECT_FALSE(CSaveWait::IsWaiting(&window));
    }
    SetMessageBoxAnswerer({});
    // Once the wait has ended the window saves again.
    CSaveWait again(child, nullptr);
    EXPECT_TRUE(again.Run([] { return true; }));
}

// Away from the interface thread (a worker's own save) there is nothing to
// keep painted: the save runs there as it is, shows no notice, and its
// failure is told as on the interface thread.
TEST(SaveWait, OnAnotherThreadTheSaveRunsInPlace)
{
    QWidget window;
    window.show();
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        CSaveWait wait(&window, nullptr);
        wait.SetShowAfter(20);
        bool saved = !saves;
        std::thread::id ranOn;
        std::thread caller([&] {
            saved = wait.Run([&] {
                ranOn = std::this_thread::get_id();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return saves;
            });
            EXPECT_EQ(ranOn, std::this_thread::get_id());
        });
        caller.join();
        Settle();
        EXPECT_EQ(saved, saves);
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("savingNotice")), nullptr);
        EXPECT_EQ(wait.FailureText(), saves ? QString() : QString::fromUtf8(SystemText::kOperationFailed));
    }
}

} // namespace
