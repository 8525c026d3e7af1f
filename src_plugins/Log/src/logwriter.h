// Writes operation log rows on one database connection that the module keeps
// for its whole run, so that logging a change costs no trip to the pool.
// Writers may come from any thread. The kept connection serves one of them
// at a time; a writer that finds it busy uses a connection of its own for
// that write rather than wait, since the thread it would wait for may itself
// be waiting for the user-interface thread (the database module's connection
// dialog).
#pragma once

#include "bus.h"
#include "recordsetlease.h"

#include <QString>

#include <mutex>
#include <optional>

// One row as the module has completed it: who, when and the sender's data.
struct LogEntry {
    QString date;                    // "yyyy-MM-dd HH:mm:ss"
    QString client;                  // the user's staff name
    QString oper;
    QString obj;
    std::optional<QString> objId;    // none: the column keeps its default
    QString note;
    int token = 0;
    std::optional<QString> domain;   // none: the column keeps its default
};

class CLogWriter {
public:
    static constexpr int kTries = 3;

    explicit CLogWriter(PFN_BUS_SEND busSend);
    CLogWriter(const CLogWriter &) = delete;
    CLogWriter &operator=(const CLogWriter &) = delete;

    // Up to kTries inserts, each failure on a fresh connection; false when
    // none succeeded.
    bool Write(const LogEntry &entry);
    // One insert on a caller's connection, inside the caller's transaction;
    // nothing committed here.
    static bool WriteOn(IDbRecordset *connection, const LogEntry &entry);
    // Gives the kept connection back to the pool; a write still running
    // gives back its connection when it ends, and none is kept afterwards.
    void Close();

private:
    CRecordsetLease TakeKept(bool &lent);
    void GiveBack(CRecordsetLease recordset, bool lent);
    static bool Insert(IDbRecordset *recordset, const LogEntry &entry);

    PFN_BUS_SEND m_busSend;
    std::mutex m_mutex;              // guards the three members below
    CRecordsetLease m_kept;
    bool m_keptLent = false;         // a writer holds m_kept right now
    bool m_closed = false;
};
