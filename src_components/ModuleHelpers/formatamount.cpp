/*
 * Writes amounts as text and reads typed ones back in two steps: a pattern built from the rule
 * decides which texts are let through, then the C locale converts them and the result is rounded
 * to the rule's decimals.
 */
#include "formatamount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

QString FormatAmount(double amount)
{
    return QString::asprintf("%.2f", amount);
}

QString AmountPattern(AmountRule rule)
{
    QString pattern = rule.negative ? QStringLiteral("-?") : QString();
    // Zero digits are allowed on both sides of the point, so half-typed text still matches:
    // Payment() gives [0-9]{0,12}(\.[0-9]{0,2})?, which also accepts an empty text.
    pattern += QStringLiteral("[0-9]{0,%1}").arg(rule.wholeDigits);
    if (rule.decimals > 0)
        pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(rule.decimals);
    return pattern;
}

std::optional<double> ParseAmount(const QString &text, AmountRule rule)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        if (rule.required)
            return std::nullopt;
        return 0.0;
    }
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(AmountPattern(rule)));
    if (!pattern.match(typed).hasMatch())
        return std::nullopt;
    // A sign or a point alone is no amount yet.
    if (!typed.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(typed, &ok);
    if (!ok)
        return std::nullopt;
    const double scale = std::pow(10.0, rule.decimals);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0 ? 0.0 : rounded;   // never "-0"
}
