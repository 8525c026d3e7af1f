// The statements of the appointment search and the remote refresh, and
// putting the rows of such a statement into a chart.
#pragma once

#include "bus.h"

#include <QDate>
#include <QString>

class CLurovin;

namespace BookingQueries {

// Who the search is about; empty texts mean "all" for that scope.
struct SearchScope {
    enum Patient { AllPatients, OnePatient, Temporary } patientKind = AllPatients;
    QString patient;      // OnePatient
    QString name;         // Temporary: name, mobile or both
    QString mobile;
    QString doctor;       // empty: every doctor
    QDate from, to;       // invalid: every date
    QString ownDoctor;    // the user's id when he may see only his own appointments
};
QString SearchStatement(const SearchScope &scope);
// The search's rows counted (column n), and read newest first (as the list shows them)
// in pages: at most limit rows (0: all) after the row begun at afterBegin
// with id afterId (afterBegin empty: from the first).
QString SearchCountStatement(const SearchScope &scope);
QString SearchPageStatement(const SearchScope &scope, const QString &afterBegin, const QString &afterId, int limit);

// One doctor's branch appointments dated from-to.
QString RefreshStatement(const QString &doctor, const QDate &from, const QDate &to);

// Runs a statement of this module's own making and puts every row into the
// chart; the number of rows, -1 without a connection.
int ImportInto(PFN_BUS_SEND busSend, const QString &statement, CLurovin *chart);

} // namespace BookingQueries
