/*
 * Turns amounts into cell text and text back into numbers, and names the states and operations the
 * screens show. Typed input and text the screens wrote are read by separate rules, since a shown
 * stock may be below zero and a typed amount may not. Text that breaks its rule comes back as NaN,
 * which callers must test for before they calculate.
 */
#include "storeformat.h"

#include "amountvalidator.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <limits>

namespace StoreFormat {

namespace {

constexpr int kMaxPrecision = 6;
// A typed price or quantity: up to the stock's six decimals, never below
// zero, no separator, unit or exponent.
constexpr AmountRule kTypedRule{kMaxPrecision, false, true, 12};
// What the screens write: the same decimals, a stock below zero shown as
// such, an empty cell for nothing.
constexpr AmountRule kShownRule{kMaxPrecision, true, false, 15};

const char *const kOpNames[] = {"入库", "出库", "领用退库", "库损", "盘点", "退回厂商", "拆零"};
const char *const kRequisitionStates[] = {"新申领", "审核通过", "审核驳回", "已领用"};
const char *const kPurchaseStates[] = {"新采购", "审核通过", "审核驳回", "已入库", "总部已出库", "总部处理中"};

// N follows from the array, so a name added to a table extends its range by itself; a state
// outside it gives an empty string.
template <std::size_t N>
QString StateName(const char *const (&names)[N], int state)
{
    return state >= 0 && state < int(N) ? QString::fromUtf8(names[state]) : QString();
}

} // namespace

QString FormatMoney(double value)
{
    return QString::number(value, 'f', 2);
}

QString FormatQuantityWith(const QString &precision, double value)
{
    bool ok = false;
    int decimals = precision.trimmed().toInt(&ok);
    // Empty, unreadable or out-of-range settings fall back to whole numbers: 3.14159 becomes
    // "3.14" with "2", but "3" with "7".
    if (!ok || decimals < 0 || decimals > kMaxPrecision)
        decimals = 0;
    return QString::number(value, 'f', decimals);
}

QString FormatQuantity(PFN_BUS_SEND busSend, double value)
{
    QString precision;
    BusSend<PM_SETTING_GET>(busSend, "StorePrecision", &precision);
    return FormatQuantityWith(precision, value);
}

QString FormatWhole(double value)
{
    return QString::number(value, 'f', 0);
}

QString StockOpName(int type)
{
    // Operation types count from 1, so type 1 takes the first name and type 0 gives an empty
    // string.
    return StateName(kOpNames, type - 1);
}

AmountRule NumberRule()
{
    return kTypedRule;
}

double TypedNumber(const QString &text)
{
    return ParseAmount(text, kTypedRule).value_or(std::numeric_limits<double>::quiet_NaN());
}

// Blank text counts as 0, but unreadable text still gives NaN.
double TypedNumberOrZero(const QString &text)
{
    return text.trimmed().isEmpty() ? 0.0 : TypedNumber(text);
}

double ShownNumber(const QString &text)
{
    return ParseAmount(text, kShownRule).value_or(std::numeric_limits<double>::quiet_NaN());
}

void AcceptNumbers(QLineEdit *edit, double minimum)
{
    AmountRule rule = kTypedRule;
    // Only the sign of the minimum matters: a minimum of 5 does not stop a typed 3.
    rule.negative = minimum < 0;
    CAmountValidator::Attach(edit, rule);
}

QString ExactNumber(double value)
{
    // Writes the fewest digits that read back as the same double, without an exponent.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

double StoredQuantity(double value)
{
    // Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
    // 1.2346.
    return std::round(value * 10000.0) / 10000.0;
}

QString GetRequisitionStateName(int state)
{
    return StateName(kRequisitionStates, state);
}

QString GetPurchaseStateName(int state)
{
    return StateName(kPurchaseStates, state);
}

} // namespace StoreFormat
