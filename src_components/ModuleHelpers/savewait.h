// A save that may wait for the database (a table locked by another client,
// a server gone) runs on a worker thread while its window stays painted:
// after a second the busy cursor and "正在保存…" (or "正在读取…") show, and
// after a few seconds that it waits for the database server. What the user clicks or
// types meanwhile is dropped; other desks' records and timers' reloads wait
// until the save has ended (CWaitGate). A failure is told by cause: the
// server busy or unreachable and nothing saved, or the usual save failure (a
// value too long, a refusal). A window whose save waits cannot start one again:
// that Run returns false at once and FailureText is empty, so the shared boxes
// show nothing. Away from the interface thread of a QApplication the save
// runs as it is, with its failure told the same way.
//
//   CSaveWait wait(this, m_busSend);
//   if (!wait.Run([&] { return store.Save(values); }))   // no widget inside
//       ShowWarning(wait.FailureText(), windowTitle());
#pragma once

#include "bus.h"
#include "tablerecord.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>

class QWidget;

class CSaveWait {
public:
    // record: its field captions name a refused column.
    CSaveWait(QWidget *window, PFN_BUS_SEND busSend, CTableRecord *record = nullptr);

    // True when saved. The save must not touch widgets (it runs on a worker
    // thread); announce and refresh after Run returns.
    bool Run(const std::function<bool()> &save);
    // A save with an outcome of its own: one of failed (the first is taken
    // when the save did not end) leaves FailureText to tell; any other
    // outcome is the server's answer (stored, or refused for a reason of the
    // window's).
    template <typename Outcome>
    Outcome RunFor(const std::type_identity_t<std::function<Outcome()>> &save, std::initializer_list<Outcome> failed)
    {
        Outcome outcome = *failed.begin();
        Run([&] {
            outcome = save();
            for (Outcome failure : failed) {
                if (outcome == failure)
                    return false;
            }
            return true;
        });
        return outcome;
    }
    // A record's write: a row changed elsewhere is an answer, not a failure.
    CTableRecord::WriteResult RunWrite(const std::function<CTableRecord::WriteResult()> &write)
    {
        return RunFor(write, {CTableRecord::WriteResult::Failed});
    }
    // After a failed Run: what to tell the user.
    QString FailureText() const { return m_failure; }
    bool ServerTrouble() const { return m_serverTrouble; }
    // The window (or its top-level) was already waiting for a save: nothing
    // was tried and nothing is to be told. ServerTrouble is set and
    // FailureText empty then, so "ServerTrouble() ? FailureText() : own text"
    // tells nothing either.
    bool Refused() const { return m_refused; }
    // Whether a save of that window's top-level waits now.
    static bool IsWaiting(QWidget *window);

    void SetShowAfter(int milliseconds) { m_showAfterMs = milliseconds; }
    // The notice says "正在读取…": the work only reads.
    void SetReading() { m_reading = true; }
    // A failure after this long counts as a wait for the server (a lock wait
    // or a read time-out), whatever the server answers afterwards.
    void SetBusyAfter(int milliseconds) { m_busyAfterMs = milliseconds; }
    // The connection the save runs on: a failure after which it answers as
    // another session (or not at all) lost its work with the session, which
    // the probe on a connection of its own cannot see.
    void WatchConnection(IDbRecordset *connection) { m_connection = connection; }

    static constexpr int kShowAfterMs = 1000;
    static constexpr int kBusyAfterMs = 5000;
    // The times every later wait starts with (tests shorten them; the
    // windows make their waits of their own).
    static void SetDefaultTimes(int showAfterMs, int busyAfterMs);

private:
    static bool OnInterfaceThread();
    // The save and, when it failed, its cause; on the calling thread.
    bool Attempt(const std::function<bool()> &save);
    bool ServerAnswers() const;
    static QString SessionOf(IDbRecordset *connection);
    QString NoticeText(bool waitedLong) const;

    QWidget *m_window;
    PFN_BUS_SEND m_busSend;
    CTableRecord *m_record;
    IDbRecordset *m_connection = nullptr;
    int m_showAfterMs;
    int m_busyAfterMs;
    bool m_reading = false;
    QString m_failure;
    bool m_serverTrouble = false;
    bool m_refused = false;
};
