// The workstation's notion of "now" for PM_HOST_NOW. The database server's
// clock is the clinic's clock. The host never sets the computer's clock (a
// workstation user may not): it keeps the server's offset from the local
// clock instead. A local database, or an offset taken at start, makes the
// clock trusted; a change of the computer's clock afterwards makes it
// untrusted for the rest of the run, and every later call asks the database.
#pragma once

#include <QDateTime>

#include <atomic>

class CServerClock {
public:
    static CServerClock &instance();

    // At the main frame's creation: a database address starting "127" trusts
    // the local clock; otherwise the server's time gives the offset.
    void TakeDatabaseTime();
    // PM_HOST_NOW: *now gets the time (nothing written when the database is
    // asked and gives no recordset); *trusted, when given, 1 or 0.
    void Now(QDateTime *now, char *trusted);

    bool isTrusted();
    qint64 offsetMs() const { return m_offsetMs; }
    void reset();

private:
    enum class Answer { NoRecordset, NoRows, Time };
    static Answer AskDatabase(QDateTime &time);
    static qint64 SteadyMs();

    std::atomic<bool> m_trusted{false};
    std::atomic<bool> m_databaseLocal{false};
    std::atomic<qint64> m_offsetMs{0};
    // Wall and steady clocks when the offset was taken; when they drift
    // apart somebody changed the computer's clock.
    std::atomic<qint64> m_wallAtTake{0};
    std::atomic<qint64> m_steadyAtTake{0};
};
