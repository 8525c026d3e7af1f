// The outpatient log's columns and rows: one row per visit record of a date
// range with the patient's details, the optional columns chosen by bits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace TreatLogData {

struct OptionalColumn {
    int bit;
    const char *caption;
    int width;
};
// The fourteen optional columns in the order of their check boxes.
const QList<OptionalColumn> &OptionalColumns();

struct Column {
    QString header;
    int width;
};
// The grid's columns for the chosen bits.
QList<Column> Columns(int bits);

// One row of cells per record of the range (dates YYYYMMDD; doctorId empty
// for every doctor) whose patient exists, in date order. thisYear gives the
// ages. Returns false without a connection.
bool Rows(const QString &from, const QString &to, const QString &doctorId, int bits, int thisYear,
          QList<QStringList> &rows);

} // namespace TreatLogData
