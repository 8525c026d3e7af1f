// At login, the kept summaries a kill or a restore left not known to equal
// their rows are rebuilt on a worker thread: the login goes on at once and
// desks save meanwhile (the rebuild's parts add their difference in short
// transactions and clear the mark in the last commit). The main window's
// status line says so while it runs; a window that reads a summary still
// marked tells kRebuilding instead of figures. A summary that could not be
// rebuilt stays marked, said in the log, and the next login tries again.
#pragma once

#include "bus.h"
#include "recordsetlease.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

namespace KeptSummary {
struct Definition;
}

class CSummaryRearm {
public:
    // What a window tells instead of the figures of a summary being rebuilt.
    static constexpr char kRebuilding[] = "统计数据正在重建，请稍后再查询";

    // module: the log's name of the module whose summaries these are.
    CSummaryRearm(PFN_BUS_SEND busSend, const char *module);
    ~CSummaryRearm();   // a rebuild still running stops between two statements, its mark kept
    CSummaryRearm(const CSummaryRearm &) = delete;
    CSummaryRearm &operator=(const CSummaryRearm &) = delete;

    // On the interface thread: those found marked or without triggers are
    // rebuilt on the worker with a connection of their own, unless a rebuild
    // still runs; returns at once.
    void AtLogin(const std::vector<const KeptSummary::Definition *> &summaries);
    // Until the rebuild started last has ended; the tables it could not rebuild.
    QStringList Wait();

    // Before a window reads them: whether any of the summaries is being
    // rebuilt (marked, or without its triggers), told to the user in a box
    // under caption; the window then shows no figures.
    static bool ToldRebuilding(IDbRecordset *recordset, std::initializer_list<const KeptSummary::Definition *> read,
                               const QString &caption);

private:
    void Rebuild(std::vector<const KeptSummary::Definition *> stale);
    // On the interface thread once the worker has ended: its connection given back, the status line cleared.
    void Finish();

    PFN_BUS_SEND m_busSend;
    const char *m_module;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_running = false;
    std::mutex m_mutex;
    QStringList m_failed;
    CRecordsetLease m_lease;          // the worker's connection, taken and given back on the interface thread
    QPointer<QMainWindow> m_window;   // whose status line says the rebuild runs
    QObject m_context;                // the worker's end reaches the interface thread through it
    std::thread m_worker;
};
