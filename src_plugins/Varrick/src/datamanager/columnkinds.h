// What a table's columns hold, read from the server once per table of an
// export or import: numbers and dates are checked before a row is written,
// and their NULL travels through the data file as NULL (the database hands
// a NULL over as "", which no number or date column takes back).
#pragma once

#include "bus.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CTableRecord;

class CColumnKinds {
public:
    enum class Kind { Text, Number, Date };

    // Reads the table's columns (record: whose spelling of them is kept);
    // false when the server did not answer. The recordset's current result
    // is replaced.
    bool Read(IDbRecordset *recordset, const QString &table, CTableRecord *record);
    // Every column the table has, in its order: those the record does not
    // list travel too.
    const QStringList &Names() const { return m_names; }

    Kind Of(const QString &column) const;
    bool Nullable(const QString &column) const;
    // A value read from the table that is a NULL.
    bool IsNull(const QString &column, const QString &value) const;
    // Whether the text can go into the column; "" only into a NULL column.
    bool Takes(const QString &column, const QString &text) const;

private:
    struct Column {
        Kind kind = Kind::Text;
        bool nullable = false;
    };
    QHash<QString, Column> m_columns;   // by lower-case name
    QStringList m_names;
};
