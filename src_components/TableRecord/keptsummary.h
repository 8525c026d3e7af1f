// What every summary kept by triggers shares: its table and triggers made by
// a list of statements (each safe to run again), a rebuild from the rows in
// one transaction, and the login's check that finds its triggers missing (a
// restore, a table rebuilt by hand) and makes them again. Every sum is of
// the column cast to DECIMAL(18,4) row by row, so what the triggers add and
// take away and what a rebuild sums are the same exact numbers.
#pragma once

#include "bus.h"

#include <QString>

#include <functional>
#include <span>

// A row's value as the summaries sum it (the two halves for a value made at run time).
#define KEPT_DECIMAL_OPEN "CAST("
#define KEPT_DECIMAL_CLOSE " AS DECIMAL(18,4))"
#define KEPT_DECIMAL(value) KEPT_DECIMAL_OPEN value KEPT_DECIMAL_CLOSE

namespace KeptSummary {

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

    // Runs the statements, then fills it (each statement ended the caller's
    // transaction: the fill has its own).
    bool Install(IDbRecordset *recordset) const;
    // Install as an upgrade step's function.
    std::function<bool(IDbRecordset *)> InstallStep() const;

    // True when the table is absent (its upgrade not run yet) or fully armed;
    // otherwise installs it again, which rebuilds it, since rows written
    // meanwhile were not summed. A rebuild that fails takes the triggers off
    // again, so the next login tries again instead of trusting a stale table.
    bool Rearm(IDbRecordset *recordset) const;

    // Empties the table and sums it anew from the rows, in one transaction, a
    // month of the source's rows a statement: a chain's years in one statement
    // outlast the connection's read time-out, and the rebuild would never end.
    bool Rebuild(IDbRecordset *recordset) const;

    // The summary as the rows give it now, in the table's column order: what
    // the kept rows must equal.
    QString RebuiltRows() const;
    // LIKE pattern of its triggers' names.
    QString TriggerPattern() const;
};

} // namespace KeptSummary
