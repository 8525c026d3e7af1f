// Money and quantities as the users read and type them everywhere: two
// decimals shown, C locale, and one reading of a typed amount.
//
//   const std::optional<double> paid = ParseAmount(edit->text(), AmountRule::Payment());
//   if (!paid) { ShowWarning(QString::fromUtf8(SystemText::kWrongAmount), ...); return; }
//
// An edit shows the same rule while the user types: CAmountValidator::Attach.
#pragma once

#include <QString>

#include <optional>

QString FormatAmount(double amount);

// What one field takes: at most `decimals` places after one point, a leading
// minus only where the field may be negative, no sign otherwise, no spaces
// inside, no thousands separator, unit, exponent, nan or inf.
struct AmountRule {
    int decimals = 2;
    bool negative = false;    // the field may hold a negative amount
    bool required = false;    // an empty text is refused instead of read as 0
    int wholeDigits = 12;     // digits before the point

    static constexpr AmountRule Payment() { return {}; }
    static constexpr AmountRule Signed() { return {2, true}; }
    static constexpr AmountRule Quantity(int decimals = 0) { return {decimals}; }
};

// The typed amount, rounded to the rule's decimals; nothing when the text is
// not an amount of the rule (not 0: "abc" is refused, "" is 0 unless required).
std::optional<double> ParseAmount(const QString &text, AmountRule rule = AmountRule::Payment());

// The pattern of the rule, for a validator or a check of a grid cell's text.
QString AmountPattern(AmountRule rule);
