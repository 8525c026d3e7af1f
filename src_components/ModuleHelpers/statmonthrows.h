// The rows of an annual statistic (PM_STAT_QUERY_ANNUAL): one per month,
// labelled "1月" … "12月", with a value for each year asked.
#pragma once

#include "bus.h"

// The first year (yearIndex 0) appends the twelve rows; each later year
// sets its value in them.
void PutYearInMonthRows(STAT_MONTH_ROWS &rows, int yearIndex, const int (&months)[12]);
