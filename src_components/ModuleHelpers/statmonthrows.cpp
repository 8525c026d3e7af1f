/*
 * Turns each year's twelve counts into a column of the month rows: with yearIndex 1, March's count
 * goes to rows[2].value[1].
 */
#include "statmonthrows.h"

void PutYearInMonthRows(STAT_MONTH_ROWS &rows, int yearIndex, const int (&months)[12])
{
    if (yearIndex < 0 || yearIndex > 2)
        return;
    for (int m = 0; m < 12; ++m) {
        if (yearIndex == 0)
            rows.append(STAT_MONTH_ROW{QStringLiteral("%1月").arg(m + 1), {months[m], 0, 0}});
        else if (m < rows.size())
            rows[m].value[yearIndex] = months[m];
    }
}
