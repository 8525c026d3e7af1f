/*
 * Creates the workbook, its sheet, the formats and the header in the constructor, then writes
 * cells until Save. m_ready is set last, so a failed step leaves IsReady false and the format ids
 * at -1; check it before writing. The header takes row 0, so data starts at row 1, and rows must
 * go in ascending order because the book is opened in RowByRow mode.
 */
#include "patientworkbook.h"

#include "messagebox.h"

#include <QDate>

CPatientWorkbook::CPatientWorkbook(QString path, const QString &title, std::span<const Column> columns)
    : m_title(title)
    , m_book(std::move(path), CXlsxBook::Mode::RowByRow)
{
    if (!m_book.IsValid()) {
        ShowMessageBox(QStringLiteral("Excel文件创建失败！请联系程序支持！"), m_title);
        return;
    }
    if (!m_book.AddSheet(QStringLiteral("Sheet1"))) {
        ShowMessageBox(QStringLiteral("Sheet创建失败！请联系程序支持！"), m_title);
        return;
    }
    const int body = m_book.AddFont(CXlsxBook::kBlack, false);
    const auto format = [this](int font, CXlsxBook::Align horizontal, const char *numbers) {
        return m_book.AddFormat({font, CXlsxBook::Align::Centre, horizontal, QString::fromLatin1(numbers), true});
    };
    const int header = format(m_book.AddFont(CXlsxBook::kBlack, true), CXlsxBook::Align::Centre, "");
    m_number = format(body, CXlsxBook::Align::Left, "0");
    m_text = format(body, CXlsxBook::Align::Left, "");
    m_amount = format(body, CXlsxBook::Align::Left, "0.00");
    m_date = format(body, CXlsxBook::Align::Left, "yyyy-mm-dd");
    int col = 0;
    for (const Column &column : columns) {
        m_book.WriteText(0, col, QString::fromUtf8(column.caption), header);
        m_book.SetColumnWidth(col, col, column.width);
        ++col;
    }
    m_ready = true;
}

void CPatientWorkbook::Date(int row, int col, const QString &value)
{
    // Only the first ten characters count: "2024-03-05 10:20" becomes a date cell for 5 March
    // without the time, while "2024-03" does not parse and is written as text.
    const QDate date = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        m_book.WriteDate(row, col, QDateTime(date, QTime(0, 0)), m_date);
    else
        Text(row, col, value);
}

bool CPatientWorkbook::Save(bool tellWriterError)
{
    if (!m_book.Save()) {
        // The writer's own words come first, so with this flag a failure shows two messages in
        // turn.
        if (tellWriterError)
            ShowMessageBox(m_book.LastError(), m_title);
        ShowMessageBox(QStringLiteral("Excel文件保存失败！"), m_title);
        return false;
    }
    ShowMessageBox(QStringLiteral("导出完成！"), m_title);
    return true;
}
