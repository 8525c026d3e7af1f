// The charge windows' own workbooks: the file asked for in the save dialog,
// the book with its "Sheet1" made, and the save told to the user, each
// failure with its message.
#pragma once

#include "xlsxbook.h"

#include <memory>

class QWidget;

namespace ChargeWorkbook {

// The formats of a row's numbers, texts, amounts and dates.
struct RowFormats {
    int count, text, money, date;
};
// The export formats: centred header cells, black rows and red refund rows,
// all centred vertically and left-aligned but for amounts (moneyAlign);
// counts "0", amounts "0.00", dates "yyyy-mm-dd".
struct Formats {
    int header;
    RowFormats black, red;
};
Formats AddFormats(CXlsxBook &book, CXlsxBook::Align moneyAlign);

// A stored date ("yyyyMMdd" or "yyyy-MM-dd", a time after it ignored) as a
// date cell a spreadsheet can sort and count by; any other text as text.
void WriteDateOrText(CXlsxBook &book, int row, int col, const QString &text, const RowFormats &formats);

// Null when the user cancels or the book or its sheet cannot be made (told).
// The book is written row after row (kept out of memory).
std::unique_ptr<CXlsxBook> Open(QWidget *parent, const QString &title);
// Writes the file; "导出完成！" and true once written, else the reasons told.
bool Save(CXlsxBook &book, const QString &title);
// The rows could not all be read: told, and the file is not written.
void TellReadFailed(const QString &title);

} // namespace ChargeWorkbook
