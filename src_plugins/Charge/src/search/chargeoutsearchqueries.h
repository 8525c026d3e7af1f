// The cash-out record page's reads and its one write: a cashier's
// cash-outs (all in time order, or the latest only) and the deletion of his
// latest one, which takes the cash-out lock so that it never removes a row
// that a cash-out made meanwhile has put behind.
#pragma once

#include <functional>

#include "bus.h"

#include <QString>

namespace ChargeOutSearchQueries {

QString ListStatement(const QString &cashier, bool latestOnly);

enum class Deleted { Done, NotLatest, Failed };
// Deletes the row id when it is still the cashier's latest cash-out;
// writeLog writes its log line on the connection before the commit.
Deleted DeleteLatest(IDbRecordset *recordset, const QString &cashier, const QString &id,
                     const std::function<bool(IDbRecordset *)> &writeLog);

} // namespace ChargeOutSearchQueries
