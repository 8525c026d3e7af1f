#include "birthdate.h"

#include "formatamount.h"

namespace BirthDate {

int YearOf(const QString &digits, const QDate &today)
{
    const QString text = digits.trimmed();
    if (text.isEmpty())
        return 0;
    if (text.size() != 8)
        return kNotWhole;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return kNotWhole;
    return date > today ? kFuture : date.year();
}

int NominalAge(int birthYear, int thisYear)
{
    return birthYear > 0 ? thisYear - birthYear + 1 : 0;
}

std::optional<int> ReadAge(const QString &text, int maxAge)
{
    if (text.trimmed().isEmpty())
        return -1;
    const std::optional<double> age = ParseAmount(text.trimmed(), AmountRule::Quantity(0));
    if (!age || *age > maxAge)
        return std::nullopt;
    return static_cast<int>(*age);
}

} // namespace BirthDate
