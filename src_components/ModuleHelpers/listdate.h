// Dates as every list and grid shows them: one form, yyyy-MM-dd, whichever
// way the column stores the day. Display only: what is stored, compared or
// written into a statement stays the stored text.
//
//   grid->SetItemText(row, kDateColumn, ListDate(record.GetDate()));
#pragma once

#include <QString>

// The list form of a stored date: "20261216" and "2026-12-16" give
// "2026-12-16"; a time after the day ("2026-12-16 09:30:00") is kept after
// it. Anything that is not a real day (empty, "202612", "20260230", junk) is
// shown as stored, so nothing the user could check is hidden.
QString ListDate(const QString &stored);
