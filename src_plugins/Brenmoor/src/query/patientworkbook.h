// The workbook the patient windows write straight from the database: the
// file (".xlsx" added to a name without extension), its sheet "Sheet1", the
// black thin-bordered formats and the header row; each failure told. Rows
// are written one after the other and only the current one is kept in
// memory. Numbers and dates are written as such, so a spreadsheet can sum
// and sort them; codes, phones and ID numbers stay text.
#pragma once

#include "xlsxbook.h"

#include <span>

class CPatientWorkbook {
public:
    struct Column {
        const char *caption;
        double width;
    };

    // False from IsReady after the message that tells why.
    CPatientWorkbook(QString path, const QString &title, std::span<const Column> columns);

    bool IsReady() const { return m_ready; }
    void Number(int row, int col, double value) { m_book.WriteNumber(row, col, value, m_number); }
    void Amount(int row, int col, double value) { m_book.WriteNumber(row, col, value, m_amount); }
    void Text(int row, int col, const QString &value) { m_book.WriteText(row, col, value, m_text); }
    // A "yyyy-MM-dd..." text as a date cell; any other text (empty, a part
    // of a date) as it is.
    void Date(int row, int col, const QString &value);
    // "导出完成！", or the failure (after the writer's own words when asked).
    bool Save(bool tellWriterError);

private:
    QString m_title;
    CXlsxBook m_book;
    bool m_ready = false;
    int m_number = -1;
    int m_text = -1;
    int m_amount = -1;
    int m_date = -1;
};
