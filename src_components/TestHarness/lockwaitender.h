// For a save that meets a lock the test holds: the waits of every save are
// made short, a timer on the interface thread counts its ticks (the window
// stays alive while the save waits) and, once the save has waited a while,
// ends the statements waiting for the lock as the server's lock-wait time-out
// would. The usual wait times come back at the end. It also notes whether the
// save showed its "正在保存…" notice meanwhile.
#pragma once

#include <QString>
#include <QTimer>

#include <functional>

class CTestDatabase;

class CLockWaitEnder {
public:
    explicit CLockWaitEnder(CTestDatabase &db, int endAfterMs = 500);
    ~CLockWaitEnder();
    CLockWaitEnder(const CLockWaitEnder &) = delete;
    CLockWaitEnder &operator=(const CLockWaitEnder &) = delete;

    // Runs act while the test's own connection holds what lockSql locks (a
    // SELECT … FOR UPDATE in a transaction, rolled back after) and a waiter
    // ends the save's lock wait; an empty lockSql runs act as it is. False
    // when the hold could not be taken or given back.
    static bool WhileHeld(CTestDatabase &db, const QString &lockSql, const std::function<void()> &act);

    int Ticks() const { return m_ticks; }
    // Statements ended so far.
    int Ended() const { return m_ended; }
    bool NoticeSeen() const { return m_noticeSeen; }

private:
    QTimer m_timer;
    int m_ticks = 0;
    int m_ended = 0;
    bool m_noticeSeen = false;
};
