// Rows of a registered table carried between two databases: read by every
// column the table has on the side read (the record's dictionary may lack
// one the table requires), NULL kept as NULL, written by the
// table's key (with the section where a unique key of the table holds both;
// an update where such a row is there, else an insert), each row's section
// set as the carrying side says. A row of section '' is the written side's
// own: only a row that arrives as its own ('' too) replaces it.
// Auto-increment numbers are each database's own and never carried. Table
// names come from the registry's prototypes, column names from the server's
// own list of the table's columns; values go through SqlQuote.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CTableRecord;
namespace KeptSummary {
struct Definition;
}

namespace SyncRowCopy {

using Value = std::optional<QString>;   // nothing: NULL

struct Rows {
    QString table;
    QString key;    // the column rows are written by
    QString link;   // detail rows: the column holding their row's key
    QStringList columns;
    QList<QList<Value>> values;

    QStringList Column(const QString &column) const;
};

// What becomes of each row's section on the side written.
struct Sections {
    // Every row gets `section` (a carry, a restore).
    static Sections Fixed(const QString &section);
    // Rows from the head office into `branch`: the branch's own copies
    // skipped, or as its own ('') on a base-data refresh; the head office's
    // own ('') under `headOffice`; other branches' as they are.
    static Sections FromHeadOffice(const QString &branch, const QString &headOffice, bool baseData);
    // Rows from `branch` to the head office, the other way round: the
    // branch's own under its id, the head office's back as its own ('').
    static Sections ToHeadOffice(const QString &branch, const QString &headOffice);

    // The section written, or nothing when the row is not written.
    std::optional<QString> Target(const Value &section) const;
    // A condition on the written side's rows that this copy may replace.
    QString Replaceable() const;

    std::optional<QString> fixed;
    QString branch;
    QString headOffice;
    bool baseData = false;
    bool toHeadOffice = false;
};

// The server's words for the last statement of this thread's copies that
// failed ("1364 Field 'x' doesn't have a default value"); ClearFailure
// before a copy whose failure is told.
QString LastFailure();
void ClearFailure();

// The rows meeting condition ("" = all), after it `tail` ("order by id limit
// 500 offset 0"); nothing when the statement fails.
std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition,
                         const QString &tail = QString());
// The detail rows of the rows read.
std::optional<Rows> ReadDetails(IDbRecordset *from, const TABLE_DESC &desc, const Rows &rows);
// Rows, then their details in place of those `to` held for them, in one
// transaction on `to`, sections as `sections` says.
bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details, const Sections &sections);
// The same inside the caller's open transaction on `to`.
bool WriteWithDetailsIn(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details, const Sections &sections);
// WriteWithDetails of many rows of a table whose summaries are kept
// (TABLE_DESC::keptSummaries): in the one transaction the triggers stand
// aside and each summary takes the rows' part out before and sums it in
// after, a grouped statement each instead of one a row.
bool WriteWithDetailsSetWise(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                             const Sections &sections, const std::vector<const KeptSummary::Definition *> &summaries);
// A row and its details of one section, in one transaction on `to`.
bool Delete(IDbRecordset *to, const TABLE_DESC &desc, const QString &key, const QString &section);

} // namespace SyncRowCopy
