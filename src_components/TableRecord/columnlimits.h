// The lengths of a table's char and varchar columns, read from the server
// once per table and kept for the run, so a text edit bound to a column can
// refuse what the column could not hold (strict mode would refuse the save):
//
//   edit->setMaxLength(CColumnLimits::MaxLength(recordset, "treatment", "BP"));
#pragma once

#include "bus.h"

#include <QString>

class CColumnLimits {
public:
    // Characters the column holds; 0 when it is no char/varchar column, the
    // table is unknown or the server could not be asked (no limit then).
    static int MaxLength(IDbRecordset *recordset, const QString &table, const QString &column);
    // Forgets what was read, e.g. after an upgrade widened a column.
    static void Reset();
};
