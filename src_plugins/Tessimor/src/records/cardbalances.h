// One card's money, bonus money, consumption and points as its operations
// add them up. The balance repair writes them over the card row; the
// operation log's reconciliation shows them beside it.
#pragma once

#include "bus.h"

#include <QString>

class CCardBalances {
public:
    // The card's operations, read with a locking read: inside the caller's
    // transaction, after the card row's lock, so that what another desk
    // committed meanwhile counts and nothing is added until it ends. False
    // when they could not be read.
    bool SumOperations(IDbRecordset *rs, const QString &cardId);
    // The balances the current row of rs stores (curcurrency, bonus, consumeall, npoints).
    static CCardBalances OfCardRow(IDbRecordset *rs);

    void Add(int opType, double fee, double bonus, double consumed, int points);
    // Apart by a hundred-thousandth or more, or in points.
    bool Differs(const CCardBalances &other) const;

    double Money() const { return m_money; }
    double Bonus() const { return m_bonus; }
    double Consumption() const { return m_consumption; }
    int Points() const { return m_points; }

private:
    double m_money = 0;
    double m_bonus = 0;
    double m_consumption = 0;
    int m_points = 0;
};
