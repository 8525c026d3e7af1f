// "即时通" of 常用功能: without a workstation socket (messaging through the
// server) the window says so and cannot send; between two desks in
// broadcast mode the colleague is listed after "刷新", a line to everybody
// arrives at the other desk, and a private line opens a window there.
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>

namespace {

// Plays both ends of a chat between two workstations, as steps a desk's scenario can pick. One
// desk tells by a file that its window is open and the other waits for that file; the two steps
// that send a line each have a hearing counterpart for the other desk. Steps that use ChatWindow
// without opening it rely on chatOpen having run before. chatServerMode stands apart: it opens the
// window itself and closes it again.
const QString kChat = QStringLiteral("即时通");
const QString kPublicLine = QStringLiteral("顾客来了，请接待");
const QString kPrivateLine = QStringLiteral("好的，我知道了");

QWidget *ChatWindow(CDriver &d)
{
    return d.window(kChat);
}

QString ConversationOf(CDriver &d, QWidget *window)
{
    return d.child<QPlainTextEdit>(window, "chatConversation")->toPlainText();
}

void Say(CDriver &d, QWidget *window, const QString &text)
{
    d.type(d.child<QPlainTextEdit>(window, "chatText"), text);
    d.click(d.child<QAbstractButton>(window, "chatSend"));
}

// Looks by object name and text, so the receiving step needs no caption. Hidden windows are passed
// over, and null means that no visible one holds the text yet.
QWidget *PrivateWindowShowing(const QString &text)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() != QLatin1String("CSingleDlg") || !widget->isVisible())
            continue;
        auto *conversation = widget->findChild<QPlainTextEdit *>(QStringLiteral("chatConversation"));
        if (conversation && conversation->toPlainText().contains(text))
            return widget;
    }
    return nullptr;
}

const StepRegistrar chatOpen("open 即时通 from 常用功能", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kChat);
    s.waitFor(QStringLiteral("the window ") + kChat, [](CDriver &d) { return d.findWindow(kChat); });
});

const StepRegistrar chatServerMode("see 即时通 unable to send without a workstation socket", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kChat);
    s.waitFor(QStringLiteral("the caption of messaging through the server"), [](CDriver &d) {
        QWidget *window = d.findWindow(kChat);
        d.note(window ? window->windowTitle() : QString());
        return window && window->windowTitle() == QStringLiteral("即时通(通讯方式：服务器中转，状态：不可通讯)");
    });
    s.act([](CDriver &d) {
        QWidget *window = ChatWindow(d);
        if (d.child<QAbstractButton>(window, "chatSend")->isEnabled())
            throw StepFailed(QStringLiteral("发送 is enabled without a socket"));
        d.screenshot(QStringLiteral("clinic-day-chat"), window);
        d.click(d.child<QAbstractButton>(window, "chatClose"));
    });
    s.waitFor(QStringLiteral("the window to hide"), [](CDriver &d) { return !d.findWindow(kChat); });
});

// Belongs after chatOpen: the file only says that this step was reached, not that a window is
// open.
const StepRegistrar chatTold("tell the other workstation 即时通 is open",
                         [](Step &s) { TellOtherDesk(s, QStringLiteral("chat")); });

// Waits up to 120 seconds, the default of AwaitOtherDesk; a file of that name left in the folder
// would end the wait at once.
const StepRegistrar chatAwaited("wait for the other workstation's 即时通",
                            [](Step &s) { AwaitOtherDesk(s, QStringLiteral("chat")); });

const StepRegistrar chatListed("see the other workstation's user in 即时通 after 刷新", [](Step &s) {
    s.act([](CDriver &d) {
        QWidget *window = ChatWindow(d);
        if (!window->windowTitle().endsWith(QStringLiteral("，状态：正常)")))
            throw StepFailed(QStringLiteral("the caption says ") + window->windowTitle());
        d.click(d.child<QAbstractButton>(window, "chatRefresh"));
    });
    s.within(30).waitFor(QStringLiteral("a colleague in the list"), [](CDriver &d) {
        // Row 0 is the heading row, so a count of 1 is an empty list and 2 means one colleague.
        return CDriver::rowCount(d.child<QWidget>(ChatWindow(d), "chatColleagues")) > 1;
    });
});

const StepRegistrar chatSayAll("say 顾客来了，请接待 to everybody in 即时通", [](Step &s) {
    s.act([](CDriver &d) { Say(d, ChatWindow(d), kPublicLine); });
    // Shows only that the line reached the sender's own conversation; its arrival is checked by
    // chatHearAll on the other desk.
    s.waitFor(QStringLiteral("the own line in the conversation"),
              [](CDriver &d) { return ConversationOf(d, ChatWindow(d)).contains(kPublicLine); });
});

const StepRegistrar chatHearAll("see the other workstation's line to everybody in 即时通", [](Step &s) {
    s.within(30).waitFor(QStringLiteral("the line ") + kPublicLine, [](CDriver &d) {
        return ConversationOf(d, ChatWindow(d)).contains(kPublicLine);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-chat"), ChatWindow(d)); });
});

const StepRegistrar chatSayPrivately("say a private line to the listed colleague in 即时通", [](Step &s) {
    // Row 1 is the first colleague under the headings, so chatListed has to have passed on this
    // desk. The double click is posted, and the next move waits for the window.
    s.act([](CDriver &d) { DoubleClickCellLater(d.child<QWidget>(ChatWindow(d), "chatColleagues"), 1, 0); });
    s.waitFor(QStringLiteral("a private window"), [](CDriver &d) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("CSingleDlg") && widget->isVisible()) {
                // The caption is kept for the next move, which is a lambda of its own and finds
                // the window by it.
                d.remember(QStringLiteral("private window"), widget->windowTitle());
                return true;
            }
        }
        return false;
    });
    s.act([](CDriver &d) {
        QWidget *window = d.window(d.recall(QStringLiteral("private window")));
        Say(d, window, kPrivateLine);
        // Read right after the click, with no wait, so the line has to be in the conversation as
        // soon as Say returns.
        if (!ConversationOf(d, window).contains(QStringLiteral("我 ")))
            throw StepFailed(QStringLiteral("the own private line is not shown"));
    });
});

const StepRegistrar chatHearPrivately("see the other workstation's private line in a window of its own", [](Step &s) {
    // No click opens the window here: it has to appear by itself when the line arrives.
    s.within(30).waitFor(QStringLiteral("a private window with ") + kPrivateLine,
                         [](CDriver &) { return PrivateWindowShowing(kPrivateLine) != nullptr; });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("first-desk-chat-private"), PrivateWindowShowing(kPrivateLine)); });
});

} // namespace
