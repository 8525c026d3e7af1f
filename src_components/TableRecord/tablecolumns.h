// The columns a table really has, in their order, as the server lists them:
// a record's dictionary may leave some out (a column an upgrade step added
// that no window reads), and whatever copies whole rows -- the chain's
// station, the data manager's export and import -- carries those too.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

#include <optional>

class CTableRecord;

namespace TableColumns {

struct Column {
    QString name;       // the record's spelling where the record lists the column
    QString dataType;   // as information_schema names it: "int", "varchar", "datetime"…
    bool nullable = false;
};

// nullopt when the query failed; empty when there is no such table. The
// recordset's current result is replaced.
std::optional<QList<Column>> Read(IDbRecordset *recordset, const QString &table, CTableRecord *record = nullptr);

} // namespace TableColumns
