// While a save waits in its nested event loop, what the user clicks or types
// into the windows that were open when it began is dropped, not kept for
// later: the busy cursor and the notice already say to wait, and input
// replayed once the save has ended would start the same save again on a
// window that has saved. Input reaching the program after the wait began
// counts as made during it. A window opened during the wait (a box or dialog
// a worker's hand-over shows) gets its input: the wait cannot end before it
// is answered. Interface thread only.
#pragma once

#include <QObject>

class QWindow;

class CWaitInputFilter : public QObject {
public:
    // Installed for the application while any such scope lives; scopes nest,
    // each holding the windows shown when it began.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        size_t m_heldBefore;
    };

    static bool IsUserInput(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QWindow *WindowOf(QObject *watched);
    static bool Held(QWindow *window);
};
