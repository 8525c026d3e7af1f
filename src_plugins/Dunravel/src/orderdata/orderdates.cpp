// See orderdates.h.
#include "orderdates.h"

namespace OrderDates {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The wording changes at 32 and 366 days. For 400 days whole years give 1 and rest 35, which is
// shown as one year and 1 month (35 / 30 rounded).
QString PastText(double days)
{
    if (days < 32)
        return QString::asprintf("已过%.0f天", days);
    if (days < 366)
        return QString::asprintf("已过%.0f天(%.1f月)", days, days / 30);
    const int whole = int(days);
    const int years = whole / 365;
    const int rest = whole - 365 * years;
    if (rest < 32)
        return QString::asprintf("已过%.0f天(%d年零%d天)", days, years, rest);
    return QString::asprintf("已过%.0f天(%d年零%.0f月)", days, years, rest / 30.0);
}

} // namespace

QString ElapsedText(const QDateTime &target, const QDateTime &now)
{
    // Positive while the target lies ahead: 36 hours left give 1.5.
    const double days = now.secsTo(target) / kSecondsPerDay;
    if (days > 0)
        return QString::asprintf("剩余 %.1f 天", days);
    return PastText(-days);
}

} // namespace OrderDates
