// The reads and the write of a cash-out: a cashier's previous cash-out, his
// takings since then per payment way, and the charge_out row. Ids and times
// reach SQL quoted; the recordset is the caller's.
#pragma once

#include "bus.h"

#include <QString>

#include <array>

namespace CashOutQueries {

// Takings other than cash, in the order bank card, member card, then the
// seven configurable payment methods 1, 2, 4 ... 64.
constexpr int kOtherWays = 9;

struct Period {
    QString prevDate;       // "" when the cashier never cashed out
    double prevRemain = 0;  // cash left in the drawer then
    double income = 0;      // cash taken since
    std::array<double, kOtherWays> others{};
};

// Everything from zero, so one cashier's figures never stay with the next.
Period LoadPeriod(IDbRecordset *recordset, const QString &cashier, const QString &now);

struct CashOut {
    Period period;
    QString now, cashier, oper;
    double out = 0, remain = 0;
};
bool Insert(IDbRecordset *recordset, const QString &id, const CashOut &cashOut);

// One cash-out of a cashier at a time: under a lock named after him, in one
// transaction, his last cash-out is read again (NewerCashOut when it is not
// the one the dialog loaded) and his takings are summed again (the period
// and the remainder follow them) before the row is inserted.
// ShortOfCash: the drawer, summed again under the lock, holds less than the
// amount (a receipt voided meanwhile); cashOut.period then holds it.
enum class Stored { Done, NewerCashOut, ShortOfCash, Failed };
// The lock's name expression for one cashier's cash-outs.
QString LockName(const QString &cashier);
Stored Store(IDbRecordset *recordset, const QString &id, CashOut &cashOut);

} // namespace CashOutQueries
