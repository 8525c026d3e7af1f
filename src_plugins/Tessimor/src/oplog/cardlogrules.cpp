/*
 * Gives an operation its name, sign and share in a card's sums, without any access to the
 * database. Money and points have separate sign rules, by operation type; the text functions
 * format what the value functions return, and Sums::Add uses the same values, so shown and summed
 * figures follow one rule. SameAs then decides whether two sets of sums differ.
 */
#include "cardlogrules.h"

#include "cardoperation.h"

#include <cmath>

namespace CardLogRules {

QString TypeName(int opType)
{
    switch (opType) {
    case CARD_OP_OPEN: return QStringLiteral("开卡");
    case CARD_OP_RECHARGE: return QStringLiteral("充值");
    case CARD_OP_CONSUME: return QStringLiteral("消费");
    case CARD_OP_CANCEL: return QStringLiteral("注销");
    case CARD_OP_POINTS_EXCHANGE: return QStringLiteral("积分兑换");
    case CARD_OP_ADD_POINTS: return QStringLiteral("添加积分");
    case CARD_OP_VOID_REFUND: return QStringLiteral("作废补款");
    case CARD_OP_REFUND: return QStringLiteral("退款");
    case CARD_OP_EDIT: return QStringLiteral("其它");
    default: return QString();
    }
}

// A positive consumption of 50 gives -50, while a stored -50 gives 50; for the types that add, the
// size alone counts.
double SignedValue(int opType, double value)
{
    const bool takesOff = opType == CARD_OP_CONSUME || opType == CARD_OP_CANCEL || opType == CARD_OP_REFUND;
    return takesOff && value > 0 ? -value : std::fabs(value);
}

QString SignedAmount(int opType, double value)
{
    const double shown = SignedValue(opType, value);
    // Never "-0.00" for a value that rounds to nothing.
    return QString::number(std::fabs(shown) < 0.005 ? 0.0 : shown, 'f', 2);
}

// Types not listed move no points, whatever the row holds.
int SignedPointValue(int opType, int points)
{
    switch (opType) {
    case CARD_OP_CONSUME:
    case CARD_OP_ADD_POINTS:
        return points;
    case CARD_OP_CANCEL:
    case CARD_OP_POINTS_EXCHANGE:
    case CARD_OP_VOID_REFUND:
        return -points;
    default:
        return 0;
    }
}

QString SignedPoints(int opType, int points)
{
    if (opType == CARD_OP_EDIT)
        return QString();
    return QString::number(SignedPointValue(opType, points));
}

void Sums::Add(int opType, double fee, double bonusMoney, int pointCount)
{
    // A consumption of 100 and a void refund of 30 leave money at -70 and consumption at 70:
    // consumption counts the fee as stored, money with its sign.
    money += SignedValue(opType, fee);
    bonus += SignedValue(opType, bonusMoney);
    points += SignedPointValue(opType, pointCount);
    if (opType == CARD_OP_CONSUME)
        consumption += fee;
    else if (opType == CARD_OP_VOID_REFUND)
        consumption -= fee;
}

bool Sums::SameAs(const Sums &other) const
{
    // Rounding to whole cents hides the noise of adding doubles: 0.1 + 0.2 and 0.3 both give 30.
    const auto cents = [](double v) { return std::llround(v * 100); };
    return cents(money) == cents(other.money) && cents(bonus) == cents(other.bonus) && points == other.points
           && cents(consumption) == cents(other.consumption);
}

} // namespace CardLogRules
