// How the operation log shows a card's operations: the type names, the signs
// of amounts and points, and the sums a card's whole log adds up to.
#pragma once

#include <QString>

namespace CardLogRules {

// 99: opening or recharge, both types.
constexpr int kOpenOrRecharge = 99;

QString TypeName(int opType);
// "%.2f" with the sign of the operation: consumption, cancellation and
// refund take money off the card.
QString SignedAmount(int opType, double value);
double SignedValue(int opType, double value);
// Empty for a change row (no points move).
QString SignedPoints(int opType, int points);
int SignedPointValue(int opType, int points);

// What the rows add up to, as the sum row shows it.
struct Sums {
    double money = 0;
    double bonus = 0;
    int points = 0;
    double consumption = 0;   // consumptions less their voids

    void Add(int opType, double fee, double bonus, int points);
    // Equal as shown, to the cent.
    bool SameAs(const Sums &other) const;
};

} // namespace CardLogRules
