// Paying a month: the chosen workers' standards copied into table salary.
// The questions are asked before, with no transaction open; the payment
// itself is one transaction that locks the workers' rows of the month first.
#pragma once

#include "bus.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace SalaryPayment {

// The workers among those asked who have rows in the month (YYYYMM).
QStringList WorkersPaid(PFN_BUS_SEND busSend, const QStringList &workers, const QString &month);

// True when at least one of the workers has a salary standard to pay.
bool AnyStandard(PFN_BUS_SEND busSend, const QStringList &workers);

enum class Result { Done, PaidElsewhere, Failed };
// chosen: worker id -> true when the worker is paid fresh, false when the
// rows of the month are updated. A worker to be paid fresh who has rows by
// now is reported in paidElsewhere and nothing is stored.
Result Pay(PFN_BUS_SEND busSend, const QMap<QString, bool> &chosen, const QString &month, QString *paidElsewhere);

} // namespace SalaryPayment
