// Rows of a registered table carried between two databases: read by the
// columns of the table's dictionary, written by key (insert or update), the
// section set to what the carrying side says. Table and column names come
// from the registry's prototypes only, values go through SqlQuote.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CTableRecord;

namespace SyncRowCopy {

struct Rows {
    QString table;
    QStringList columns;
    QList<QStringList> values;
};

// The rows meeting condition ("" = all), after it `tail` ("order by id limit
// 500 offset 0"); nothing when the statement fails.
std::optional<Rows> Read(IDbRecordset *from, CTableRecord &prototype, const QString &condition,
                         const QString &tail = QString());
// The detail rows of the rows read (their ids in the first column named id).
std::optional<Rows> ReadDetails(IDbRecordset *from, const TABLE_DESC &desc, const Rows &rows);
// Inserts or updates each row; section, when given, replaces the column.
// The caller holds the transaction.
bool Write(IDbRecordset *to, const Rows &rows, const std::optional<QString> &section);
// Rows, then their details, in one transaction on `to`.
bool WriteWithDetails(IDbRecordset *to, const Rows &rows, const std::optional<Rows> &details,
                      const std::optional<QString> &section);

} // namespace SyncRowCopy
