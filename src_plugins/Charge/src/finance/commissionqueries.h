// The month's figures of the doctors on the commission sheet, by doctor id:
// achievement (their not voided receipts' takings less the lines of items
// ticked in the deduction set), settled lab orders and stock issued to them
// less returned. One statement per figure for every doctor; a doctor
// without rows, or every doctor when the statement fails (a database
// without lab orders), is left out and counts 0.
#pragma once

#include "bus.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace CommissionQueries {

QHash<QString, double> Achievements(IDbRecordset *rs, const QDate &month);
QHash<QString, double> LabCosts(IDbRecordset *rs, const QDate &month);
QHash<QString, double> MaterialCosts(IDbRecordset *rs, const QDate &month);

} // namespace CommissionQueries
