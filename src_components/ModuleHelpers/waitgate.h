// While a save waits in a nested event loop, nothing another desk or a timer
// started may change a window: such work goes through Defer and runs in the
// order it came once the outermost wait has ended (and the window's own code
// after the wait has returned). Interface thread only.
#pragma once

#include <functional>

class CWaitGate {
public:
    static bool Waiting();
    // Runs now when nothing waits and nothing is held; otherwise later, in order.
    static void Defer(std::function<void()> work);

    // Marks a wait for as long as it lives.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

private:
    static void RunHeld();
};
