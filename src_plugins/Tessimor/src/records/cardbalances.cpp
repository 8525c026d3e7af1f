/*
 * Rebuilds a card's balances by replaying its operation rows through Add, and reads the stored
 * ones from the card row for comparison. SumOperations starts from zero on every call, so an
 * object can be used again. OfCardRow needs rs to stand on a card row, and Differs tells whether
 * two results disagree.
 */
#include "cardbalances.h"

#include "cardoperation.h"
#include "recordsetlease.h"
#include "sqlquote.h"

#include <cmath>

bool CCardBalances::SumOperations(IDbRecordset *rs, const QString &cardId)
{
    *this = CCardBalances();
    const int rows = Recordset::Query(rs, QStringLiteral("select opertype,operfee,operbonus,points,consumefee from "
                                                         "tessimoroper where cardid=%1 order by operdate FOR UPDATE")
                                              .arg(SqlQuote(cardId)));
    // Negative means the read failed; zero rows is a card without operations, whose figures all
    // stay zero.
    if (rows < 0)
        return false;
    for (; rows > 0 && !rs->IsEOF(); rs->MoveNext()) {
        Add(Recordset::Field(rs, "opertype").toInt(), Recordset::Field(rs, "operfee").toDouble(),
            Recordset::Field(rs, "operbonus").toDouble(), Recordset::Field(rs, "consumefee").toDouble(),
            Recordset::Field(rs, "points").toInt());
    }
    return true;
}

CCardBalances CCardBalances::OfCardRow(IDbRecordset *rs)
{
    CCardBalances stored;
    stored.m_money = Recordset::Field(rs, "curcurrency").toDouble();
    stored.m_bonus = Recordset::Field(rs, "bonus").toDouble();
    stored.m_consumption = Recordset::Field(rs, "consumeall").toDouble();
    stored.m_points = Recordset::Field(rs, "npoints").toInt();
    return stored;
}

// The operation type decides the sign of each figure. Opening with 100 and bonus 20, then
// consuming 30 and bonus 5 with consumption 35 and 3 points, leaves 70, 15, 35 and 3.
void CCardBalances::Add(int opType, double fee, double bonus, double consumed, int points)
{
    switch (opType) {
    case CARD_OP_OPEN:
    case CARD_OP_RECHARGE:
        m_money += fee;
        m_bonus += bonus;
        break;
    case CARD_OP_CONSUME:
        m_money -= fee;
        m_bonus -= bonus;
        m_consumption += consumed;
        m_points += points;
        break;
    case CARD_OP_CANCEL:
        // The row holds what the card had; a cancelled card keeps nothing.
        m_money -= fee;
        m_bonus -= bonus;
        m_points -= points;
        break;
    case CARD_OP_POINTS_EXCHANGE:
        m_money += fee;
        m_bonus += bonus;
        m_points -= points;
        break;
    case CARD_OP_ADD_POINTS:
        m_points += points;
        break;
    case CARD_OP_VOID_REFUND:
        // The exact opposite of CARD_OP_CONSUME, so a voided payment leaves no trace in any
        // figure.
        m_money += fee;
        m_bonus += bonus;
        m_consumption -= consumed;
        m_points -= points;
        break;
    case CARD_OP_REFUND:
        m_money -= fee;
        m_bonus -= bonus;
        break;
    default:
        break;
    }
}

bool CCardBalances::Differs(const CCardBalances &other) const
{
    // Sums of doubles carry rounding errors; 0.1 + 0.2 must count as equal to 0.3.
    const auto apart = [](double a, double b) { return std::fabs(a - b) >= 0.00001; };
    return apart(m_money, other.m_money) || apart(m_bonus, other.m_bonus)
           || apart(m_consumption, other.m_consumption) || m_points != other.m_points;
}
