// The charge windows' own workbooks: the file asked for in the save dialog,
// the book with its "Sheet1" made, and the save told to the user, each
// failure with its message.
#pragma once

#include "xlsxbook.h"

#include <memory>

class QWidget;

namespace ChargeWorkbook {

// The formats of a row's numbers, texts and amounts.
struct RowFormats {
    int count, text, money;
};
// The export formats: centred header cells, black rows and red refund rows,
// all centred vertically and left-aligned but for amounts (moneyAlign);
// counts "0", amounts "0.00".
struct Formats {
    int header;
    RowFormats black, red;
};
Formats AddFormats(CXlsxBook &book, CXlsxBook::Align moneyAlign);

// Null when the user cancels or the book or its sheet cannot be made (told).
std::unique_ptr<CXlsxBook> Open(QWidget *parent, const QString &title);
// Writes the file; "导出完成！" and true once written, else the reasons told.
bool Save(CXlsxBook &book, const QString &title);

} // namespace ChargeWorkbook
