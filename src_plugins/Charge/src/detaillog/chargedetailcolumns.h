// The charge detail log's columns as the window shows them (without the
// head office's branch column) and the texts its grid and workbook share.
#pragma once

#include "chargedetailqueries.h"

#include <QColor>
#include <QString>

class CChargeCache;
class CChargeLogLookup;

namespace ChargeDetailColumns {

enum Group { A, B, C, D };
struct Column {
    const char *header;
    int width;
    Group group;
};
extern const Column kColumns[35];
QColor GroupColour(Group group);
// A column of record keys ("…id"): the workbook carries them, the window
// keeps them hidden and empty.
bool IsIdColumn(int index);

// Indexes in kColumns of the cells that are not plain texts of a row.
constexpr int kPatientIdColumn = 11;
constexpr int kVisitColumn = 23;
constexpr int kQuantityColumn = 24;
constexpr int kToothColumn = 29;
constexpr int kRepayNoteColumn = 32;

// Texts of the row's cells 1..34 (index 0 unused): names, amounts through
// FormatAmount, "" where a repayment row has none. The tooth cell holds the
// positions as text.
QStringList RowTexts(const ChargeDetailQueries::DetailRow &row, CChargeCache &cache, CChargeLogLookup &lookup);

} // namespace ChargeDetailColumns
