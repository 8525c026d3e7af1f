// While a save waits in its nested event loop, what the user clicks or types
// is dropped, not kept for later: the busy cursor and the notice already say
// to wait, and input replayed once the save has ended would start the same
// save again on a window that has saved. Input reaching the program after the
// wait began counts as made during it. Interface thread only.
#pragma once

#include <QObject>

class CWaitInputFilter : public QObject {
public:
    // Installed for the application while any such scope lives; scopes nest.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    static bool IsUserInput(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
