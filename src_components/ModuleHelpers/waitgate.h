// While a save waits in a nested event loop, nothing another desk or a timer
// started may change a window: such work goes through Defer and runs in the
// order it came once the outermost wait has ended and the handler that waited
// has returned to the event loop it was called from: a box or dialog it
// opens after the wait (its "saved" box) holds the work until it closes, and
// so does any work handed over meanwhile.
#pragma once

#include <functional>

class QObject;
class QTimer;

class CWaitGate {
public:
    static bool Waiting();
    // Runs now when nothing waits and nothing is held; otherwise later, in
    // order. From another thread it is first handed to the interface thread.
    static void Defer(std::function<void()> work);
    // The same, dropped when context is gone by the time it would run.
    static void Defer(QObject *context, std::function<void()> work);
    // Any thread: a queued call on context's thread that then goes through
    // the gate (the queued call may otherwise run inside a later wait).
    static void Post(QObject *context, std::function<void()> work);
    // A timer whose work reloads a list or runs statements: each timeout
    // goes through the gate, so a save that waits holds it.
    static void OnTimeout(QTimer *timer, QObject *context, std::function<void()> work);

    // Marks a wait for as long as it lives. Interface thread only.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

private:
    static void PostRunHeld();
    static void RunHeld();
    static void RetryLater();
};
