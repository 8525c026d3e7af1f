// Rows of a registered table carried between two databases: read by the
// columns of the table's dictionary, NULL kept as NULL, written by the
// table's key (an update where a row of that key is there, else an insert),
// the section set to what the carrying side says. Auto-increment numbers are
// each database's own and never carried. Table and column names come from
// the registry's prototypes only, values go through SqlQuote.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CTableRecord;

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

// The rows meeting condition ("" = all), after it `tail` ("order by id limit
// 500 offset 0"); nothing when the statement fails.
std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition,
                         const QString &tail = QString());
// The detail rows of the rows read.
std::optional<Rows> ReadDetails(IDbRecordset *from, const TABLE_DESC &desc, const Rows &rows);
// Rows, then their details in place of those `to` held for them, in one
// transaction on `to`; section, when given, replaces the column.
bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                      const std::optional<QString> &section);
// A row and its details of one section, in one transaction on `to`.
bool Delete(IDbRecordset *to, const TABLE_DESC &desc, const QString &key, const QString &section);

} // namespace SyncRowCopy
