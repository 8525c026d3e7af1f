// The lengths of a table's char, varchar and text columns, read from the server
// once per table and kept for the run, so a text edit bound to a column can
// refuse what the column could not hold (strict mode would refuse the save):
//
//   edit->setMaxLength(CColumnLimits::MaxLength(recordset, "treatment", "BP"));
//
// A dialog sets all its edits of one table at once, borrowing a recordset
// only the first time the table is asked for:
//
//   CColumnLimits::Apply(busSend, "booking", {{m_name, "name"}, {m_mobile, "mobile"}});
#pragma once

#include "bus.h"

#include <QString>

#include <initializer_list>
#include <utility>

class CColumnLimits {
public:
    // Characters the column holds (a text column: what fits at four bytes a
    // character); 0 when it is no char/varchar/text column, the
    // table is unknown or the server could not be asked (no limit then).
    static int MaxLength(IDbRecordset *recordset, const QString &table, const QString &column);
    // The same, with a recordset borrowed on the bus when the table is new.
    static int MaxLengthOnBus(PFN_BUS_SEND busSend, const QString &table, const QString &column);

    // Each edit (anything with setMaxLength) takes its column's length; an
    // edit whose column has none is left as it is.
    template <typename Edit>
    static void Apply(PFN_BUS_SEND busSend, const QString &table,
                      std::initializer_list<std::pair<Edit *, const char *>> edits)
    {
        for (const auto &[edit, column] : edits) {
            if (const int length = MaxLengthOnBus(busSend, table, QString::fromUtf8(column)); edit && length > 0)
                edit->setMaxLength(length);
        }
    }
    // Forgets what was read, e.g. after an upgrade widened a column.
    static void Reset();
};
