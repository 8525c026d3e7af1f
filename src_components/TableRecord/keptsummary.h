// What every summary kept by triggers shares: its table and triggers made by
// a list of statements (each safe to run again), a rebuild from the rows
// (keptsummaryfix.h), and the login's check that finds it not known to equal
// its rows and rebuilds it. That is known from a mark in kept_summaries: set
// (and committed) before the triggers are made, by a restore, or by anyone
// who found the summary wrong, and cleared only in the rebuild's own commit,
// so a desk killed anywhere between leaves it set. Missing triggers (a table
// rebuilt by hand, a restore of an older backup) count as a mark. Every sum is of
// the column cast to DECIMAL(18,4) row by row, so what the triggers add and
// take away and what a rebuild sums are the same exact numbers.
#pragma once

#include "bus.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <span>

// A row's value as the summaries sum it (the two halves for a value made at run time).
#define KEPT_DECIMAL_OPEN "CAST("
#define KEPT_DECIMAL_CLOSE " AS DECIMAL(18,4))"
#define KEPT_DECIMAL(value) KEPT_DECIMAL_OPEN value KEPT_DECIMAL_CLOSE

// A trigger's body that stands aside while its connection's bulk change keeps
// the summaries set-wise (keptsummarybulk.h).
#define KEPT_BULK_VARIABLE "@q8_kept_bulk"
#define KEPT_UNLESS_BULK_OPEN "IF " KEPT_BULK_VARIABLE " IS NULL THEN "
#define KEPT_UNLESS_BULK_CLOSE "; END IF"
#define KEPT_UNLESS_BULK(body) KEPT_UNLESS_BULK_OPEN body KEPT_UNLESS_BULK_CLOSE

namespace KeptSummary {

// The marks: name (the summary's table), marked (raised by every mark),
// rebuilt (the mark the last rebuild's snapshot saw). Not known to equal its
// rows while marked > rebuilt.
inline constexpr char kMarks[] = "kept_summaries";
// The marks' CREATE (safe to run again), of the table named so (a restore
// names the one of the database it restores).
QString CreateMarks(const QString &name);

// A summary as its owner states it once; the upgrade step, the login's
// rearm, the repair and the tests' comparison with the rows all go through it.
struct Definition {
    const char *table;                       // the summary's table; its triggers are named table_...
    std::span<const char *const> statements; // make the table and its triggers, each safe to run again
    int triggers;                            // how many it has when armed
    const char *columns;                     // the table's columns, in the order of rebuilt
    const char *rebuilt;                     // SELECT of the rows it sums, the source as r, ending in its WHERE
    int keys;                                // its leading key columns: what the rebuild groups by
    // For rows keyed by more than a receipt's day (another month's receipts may
    // have made them already): the ON DUPLICATE KEY UPDATE that adds to them.
    const char *merged = "";
    // The table it sums and the time column its rebuild parts into months.
    const char *source = "receipt";
    const char *timeColumn = "oper_time";

    // Makes its triggers again as the statements state them, keeping the
    // rows: an upgrade step for triggers that sum the same way as before.
    bool RemakeTriggers(IDbRecordset *recordset) const;
    std::function<bool(IDbRecordset *)> RemakeTriggersStep() const;

    // Marks it, runs the statements, then rebuilds it (each statement ended
    // the caller's transaction: the rebuild has its own). A stop raised
    // ends the rebuild between its statements, the mark left for the next one.
    bool Install(IDbRecordset *recordset, const std::atomic<bool> *stop = nullptr) const;
    // Install as an upgrade step's function.
    std::function<bool(IDbRecordset *)> InstallStep() const;

    // Whether the table stands (its upgrade has run) but is marked or lacks
    // triggers; false also when that could not be read.
    bool NeedsRearm(IDbRecordset *recordset) const;
    // True when the table is absent or known to equal its rows; otherwise
    // installs it again. A rebuild that fails leaves the mark: the next
    // start or login tries again.
    bool Rearm(IDbRecordset *recordset, const std::atomic<bool> *stop = nullptr) const;
    // The durable mark, committed at once.
    bool Mark(IDbRecordset *recordset) const;

    // Brings the table to what its rows give, one desk at a time (a named
    // lock), while desks go on saving; clears the mark the rebuild started from.
    bool Rebuild(IDbRecordset *recordset, const std::atomic<bool> *stop = nullptr) const;

    // The summary as the rows give it now, in the table's column order: what
    // the kept rows must equal.
    QString RebuiltRows() const;
    // The same of the source's rows (as r) meeting a condition.
    QString RebuiltRows(const QString &condition) const;
    // Statements that add a difference (a table of the summary's columns, or a
    // derived table of its rows) to
    // the summary and drop the rows it leaves empty, as a rebuild would not make them.
    QStringList Added(const QString &difference) const;
    // The ON DUPLICATE KEY UPDATE that adds a row's figures to table's row.
    QString Upsert(const QString &table) const;
    // LIKE pattern of its triggers' names.
    QString TriggerPattern() const;
};

// The rebuild's SELECTs, a third of a month of the source's rows each (in one statement
// a chain's years outlast the connection's read time-out): false when the
// months could not be read.
bool MonthlyRebuilt(IDbRecordset *recordset, const Definition &summary, QStringList &statements);

} // namespace KeptSummary
