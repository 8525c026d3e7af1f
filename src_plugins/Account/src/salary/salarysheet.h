// The statements of the salary sheet: a month's paid rows, the sums of a
// range of months, and a save of the edited amounts in one transaction.
#pragma once

#include "bus.h"

#include <QList>
#include <QString>

namespace SalarySheet {

struct Entry {
    QString id;       // salary.id; empty in the sums of a range
    QString worker;
    QString item;     // salarystan.id
    double value = 0;
};

// False without a connection.
bool LoadMonth(PFN_BUS_SEND busSend, const QString &month, QList<Entry> &entries);
bool LoadRange(PFN_BUS_SEND busSend, const QString &from, const QString &to, QList<Entry> &entries);

struct Edit {
    QString id;       // empty: a new row, whose id is set here
    QString worker;
    QString item;
    double value = 0;
};
// Every edit or none; new rows take the month given (the month loaded).
bool Save(PFN_BUS_SEND busSend, const QString &month, QList<Edit> &edits);

} // namespace SalarySheet
