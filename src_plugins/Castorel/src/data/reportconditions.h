// The WHERE pieces every report builds its statements from: a date range that
// takes in its whole end day, and the ticked doctors.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace ReportConditions {

// column>='begin' and column<'end}': "}" sorts after every character of a
// stored date-time text, so the whole end day counts and the next day does not.
// Format 2 writes the days "2015-05-01", any other "20150501".
QString DateRange(const QString &column, const QDate &begin, const QDate &end, int format);

// The day of a row of the reports by day and by month, as the statements
// group on it: the first ten characters of a date-time (format 2), the
// stored "20150501" as it is (any other format).
QString Day(const QString &column, int format);

// "1=1" for every doctor; else column IN(the quoted ids) followed by a blank.
QString Doctors(const QString &column, bool allDoctors, const QStringList &doctorIds);

} // namespace ReportConditions
