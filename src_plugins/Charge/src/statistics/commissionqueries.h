// The month's figures of a doctor on the commission sheet: achievement (his
// not voided receipts' takings less the lines of items ticked in the
// deduction set), settled lab orders and stock issued to him less returned.
// Each is 0 when the statement fails (a database without lab orders).
#pragma once

#include "bus.h"

#include <QDate>
#include <QString>

namespace CommissionQueries {

double Achievement(IDbRecordset *rs, const QDate &month, const QString &doctorId);
double LabCost(IDbRecordset *rs, const QDate &month, const QString &doctorId);
double MaterialCost(IDbRecordset *rs, const QDate &month, const QString &doctorId);

} // namespace CommissionQueries
