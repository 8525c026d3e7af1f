// The statements of the salary items and standards, and a worker's salary of
// a month: the dialogs and services call these and hold no SQL themselves.
#pragma once

#include "bus.h"
#include "salarysheet.h"
#include "tablerecord.h"

#include <QList>
#include <QString>

class CSalaryStanRecord;

namespace SalaryData {

struct Standard {
    QString item;     // salarystan.id
    double value = 0;
    QString loaded;   // the stored value the dialog started from, empty for none; set to the new one by a save
};

using SaveResult = SalarySheet::SaveResult;

// The sum of the worker's amounts of that month over the cached addition
// items; false without a connection (out untouched).
bool MonthSalary(PFN_BUS_SEND busSend, const QString &worker, const QString &month, double *out);
// The worker's standard of the item; a missing one is stored as 0 first.
// stored: the value as the server sent it, empty when it could not be read.
double GetStandard(PFN_BUS_SEND busSend, const QString &worker, const QString &item, QString *stored = nullptr);
// The changed standards of the worker in one transaction, or none: a
// standard no longer holding its loaded value, gone, or stored meanwhile
// where none was loaded, refuses the save.
SaveResult SaveStandards(PFN_BUS_SEND busSend, const QString &worker, QList<Standard> &standards);

// A new item stored; null when it could not be. The caller owns it.
CSalaryStanRecord *InsertItem(PFN_BUS_SEND busSend, const QString &name, bool addition);
CTableRecord::WriteResult RenameItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item, const QString &name);
CTableRecord::WriteResult DeleteItem(PFN_BUS_SEND busSend, CSalaryStanRecord *item);

} // namespace SalaryData
