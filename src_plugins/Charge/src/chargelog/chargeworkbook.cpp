/*
 * Gives a charge export its .xlsx book and the messages that go with it. Open returns a book with
 * its sheet ready, which the caller then owns; a null result needs no further message. AddFormats
 * registers the cell formats and returns their ids, which WriteDateOrText and the caller's own
 * writes pass back with each cell. Save or TellReadFailed ends the run, depending on whether the
 * rows were all read.
 */
#include "chargeworkbook.h"

#include "gridmgr.h"
#include "messagebox.h"

#include <QDate>
#include <QDateTime>

namespace ChargeWorkbook {

Formats AddFormats(CXlsxBook &book, CXlsxBook::Align moneyAlign)
{
    // Two fonts serve nine formats: the header, then four for black rows and four for red ones.
    const int black = book.AddFont(CXlsxBook::kBlack, false);
    const int red = book.AddFont(CXlsxBook::kRed, false);
    const auto format = [&book](int font, CXlsxBook::Align horizontal, const char *numbers) {
        return book.AddFormat({font, CXlsxBook::Align::Centre, horizontal, QString::fromLatin1(numbers)});
    };
    const auto row = [&](int font) {
        return RowFormats {format(font, CXlsxBook::Align::Left, "0"), format(font, CXlsxBook::Align::Left, ""),
                           format(font, moneyAlign, "0.00"), format(font, CXlsxBook::Align::Left, "yyyy-mm-dd")};
    };
    return {format(black, CXlsxBook::Align::Centre, ""), row(black), row(red)};
}

void WriteDateOrText(CXlsxBook &book, int row, int col, const QString &text, const RowFormats &formats)
{
    // Ten characters are enough for a dashed date: "2024-03-05 14:20" is cut to "2024-03-05".
    const QString day = text.trimmed().left(10);
    QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // The compact form is tried only on exactly eight characters, so "20240305" becomes a date
    // cell.
    if (!date.isValid() && day.size() == 8)
        date = QDate::fromString(day, QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        book.WriteDate(row, col, QDateTime(date, QTime(0, 0)), formats.date);
    else
        book.WriteText(row, col, text, formats.text);
}

std::unique_ptr<CXlsxBook> Open(QWidget *parent, const QString &title)
{
    const QString path = CGridMgr::ChooseExportFile(parent, title, QStringLiteral("数据文件(*.xlsx)"));
    if (path.isEmpty())
        return nullptr;
    auto book = std::make_unique<CXlsxBook>(path, CXlsxBook::Mode::RowByRow);
    if (!book->IsValid()) {
        ShowMessageBox(QStringLiteral("Excel文件创建失败！请联系程序支持！"), title);
        return nullptr;
    }
    if (!book->AddSheet(QStringLiteral("Sheet1"))) {
        ShowMessageBox(QStringLiteral("Sheet创建失败！请联系程序支持！"), title);
        return nullptr;
    }
    return book;
}

bool Save(CXlsxBook &book, const QString &title)
{
    // The book's own reason is shown first, then the general message.
    if (!book.Save()) {
        ShowMessageBox(book.LastError(), title);
        ShowMessageBox(QStringLiteral("Excel文件保存失败！"), title);
        return false;
    }
    ShowMessageBox(QStringLiteral("导出完成！"), title);
    return true;
}

void TellReadFailed(const QString &title)
{
    ShowMessageBox(QStringLiteral("读取数据失败，Excel文件未保存！"), title);
}

} // namespace ChargeWorkbook
