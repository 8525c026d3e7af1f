// The workbook as written, read back from its parts.
#include "xlsxbook.h"
#include "testunzip.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The XML text of the workbook parts that the tests search.
struct XlsxBookParts
{
    QString sheet, strings, styles, book;
};

XlsxBookParts ReadBack(const QString &file)
{
    return {UnzipMember(file, "xl/worksheets/sheet1.xml"), UnzipMember(file, "xl/sharedStrings.xml"),
            UnzipMember(file, "xl/styles.xml"), UnzipMember(file, "xl/workbook.xml")};
}

} // namespace

// Both ways of writing: a block merged down two rows, with cells after it in
// its first row and beside it in the second, reaches the file whole.
class XlsxBookModes : public testing::TestWithParam<CXlsxBook::Mode> {};

// Runs each TEST_P of the fixture once per mode, so both modes must meet the same expectations.
INSTANTIATE_TEST_SUITE_P(XlsxBook, XlsxBookModes, testing::Values(CXlsxBook::Mode::Normal, CXlsxBook::Mode::RowByRow));

TEST_P(XlsxBookModes, CellsFormatsWidthsAndMergesReachTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("book.xlsx");
    CXlsxBook book(file, GetParam());
    ASSERT_TRUE(book.IsValid());
    ASSERT_TRUE(book.AddSheet("Sheet1"));
    const int red = book.AddFont(CXlsxBook::kRed, false);
    const int black = book.AddFont(CXlsxBook::kBlack, true);
    CXlsxBook::Style money{red, CXlsxBook::Align::Centre, CXlsxBook::Align::Right, "0.00"};
    const int moneyFormat = book.AddFormat(money);
    const int header = book.AddFormat({black, CXlsxBook::Align::Centre, CXlsxBook::Align::Centre, ""});
    book.WriteText(0, 0, "收款员", header);
    // Arguments are first row, last row, first column, last column, from zero: rows 0 to 1 and
    // columns 1 to 3 are B1:D2.
    book.Merge(0, 1, 1, 3, "本单实收", header);
    book.Merge(0, 2, 5, 5, "备注", header);
    // Column 4 lies between the two merged blocks and is written after both, while row 0 is still
    // the current row.
    book.WriteText(0, 4, "其后", header);
    // Row by row, this first step into row 1 pads both blocks there and finishes B1:D2, whose last
    // row it is.
    book.WriteText(1, 0, "其下", header);
    // Reaching row 2 likewise finishes F1:F3, so no block is left for Save to complete.
    book.WriteNumber(2, 1, 12.5, moneyFormat);
    book.WriteText(2, 2, "A*1 , B*2");
    book.SetColumnWidth(0, 0, 25);
    ASSERT_TRUE(book.Save()) << book.LastError().toStdString();

    const XlsxBookParts parts = ReadBack(file);
    EXPECT_TRUE(parts.book.contains("name=\"Sheet1\""));
    // Shared strings, or inline in the sheet for a book written row by row.
    for (const char *text : {"收款员", "本单实收", "备注", "其后", "其下", "A*1 , B*2"})
        EXPECT_TRUE((parts.strings + parts.sheet).contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(parts.sheet.contains("<mergeCell ref=\"B1:D2\"/>"));
    EXPECT_TRUE(parts.sheet.contains("<mergeCell ref=\"F1:F3\"/>"));
    // These cells hold no text of their own. They must still be in the sheet, since each carries
    // its own format.
    for (const char *covered : {"r=\"D2\"", "r=\"F2\"", "r=\"F3\""})
        EXPECT_TRUE(parts.sheet.contains(covered)) << covered << " keeps the block's format";
    EXPECT_TRUE(parts.sheet.contains("<v>12.5</v>"));
    // The file's width includes cell padding: 25 digits of 7 pixels plus 5 are 180 pixels, and 180
    // / 7 cut down to a multiple of 1/256 is 25.7109375.
    EXPECT_TRUE(parts.sheet.contains("width=\"25.7109375\""));
    EXPECT_TRUE(parts.styles.contains("formatCode=\"0.00\""));
    // The styles part stores colours with a leading alpha byte, so 0xFF0000 appears as FFFF0000.
    EXPECT_TRUE(parts.styles.contains("rgb=\"FFFF0000\""));
    EXPECT_TRUE(parts.styles.contains("<b/>"));
}

TEST(XlsxBook, FailuresAreToldAndAnUnsavedBookLeavesNothing)
{
    QTemporaryDir dir;
    {
        // The missing folder does not stop the book from being made; it shows when Save writes the
        // file.
        CXlsxBook book(dir.filePath("no/such/folder/x.xlsx"));
        ASSERT_TRUE(book.AddSheet("Sheet1"));
        book.WriteText(0, 0, "x");
        EXPECT_FALSE(book.Save());
        EXPECT_FALSE(book.LastError().isEmpty());
        // The first Save released the workbook, so a second one has to fail without touching it.
        EXPECT_FALSE(book.Save());
    }
    {
        CXlsxBook book(dir.filePath("unsaved.xlsx"));
        ASSERT_TRUE(book.AddSheet("Sheet1"));
        // The end of this scope destroys the book unsaved, before the check that no file exists.
        book.WriteText(0, 0, "x");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("unsaved.xlsx")));
    CXlsxBook noSheet(dir.filePath("nosheet.xlsx"));
    // With no sheet added, the write is refused and leaves a message.
    noSheet.WriteText(0, 0, "x");
    EXPECT_FALSE(noSheet.LastError().isEmpty());
}

// A cell past the sheet's rows or a text past a cell's length stops the
// book: nothing is saved and the message names the cell.
TEST(XlsxBook, WhatDoesNotFitIsToldAndNothingSaved)
{
    // Each case is one past a limit: row index 1048576 is row 1,048,577, and the text has 32,768
    // characters. The messages count rows and columns from one.
    const struct {
        int row;
        int length;
        const char *told;
    } cases[] = {
        {1048576, 1, "第1048577行第1列超出了Excel工作表的范围（最多1,048,576行、16,384列）"},
        {3, 32768, "第4行第1列的内容超过了Excel单元格的上限（32,767个字符）"},
    };
    for (CXlsxBook::Mode mode : {CXlsxBook::Mode::Normal, CXlsxBook::Mode::RowByRow}) {
        for (const auto &c : cases) {
            QTemporaryDir dir;
            const QString file = dir.filePath("big.xlsx");
            CXlsxBook book(file, mode);
            ASSERT_TRUE(book.AddSheet("Sheet1"));
            // A cell that fits comes first, to show that one later failure is enough to hold back
            // the whole book.
            EXPECT_TRUE(book.WriteText(0, 0, "fits"));
            EXPECT_FALSE(book.WriteText(c.row, 0, QString(c.length, QLatin1Char('a'))));
            EXPECT_TRUE(book.Failed());
            EXPECT_FALSE(book.Save());
            // Compares the beginning alone, because the message goes on to say that the file was
            // not saved.
            EXPECT_TRUE(book.LastError().startsWith(QString::fromUtf8(c.told))) << book.LastError().toStdString();
            EXPECT_FALSE(QFile::exists(file));
        }
    }
}

// Row by row: numbers, dates and texts reach the file, strings inline.
TEST(XlsxBook, RowByRowBookHoldsEveryKindOfCell)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.xlsx");
    CXlsxBook book(file, CXlsxBook::Mode::RowByRow);
    ASSERT_TRUE(book.AddSheet("Sheet1"));
    CXlsxBook::Style dateStyle;
    dateStyle.numberFormat = "yyyy-mm-dd";
    const int date = book.AddFormat(dateStyle);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(book.WriteText(row, 0, QStringLiteral("行%1").arg(row)));
        EXPECT_TRUE(book.WriteNumber(row, 1, row + 0.25));
        // The dates are 1 to 3 March 1900, just after the 29 February 1900 that Excel counts
        // although it never existed.
        EXPECT_TRUE(book.WriteDate(row, 2, QDateTime(QDate(1900, 3, 1 + row), QTime(0, 0)), date));
    }
    ASSERT_TRUE(book.Save()) << book.LastError().toStdString();
    const QString sheet = UnzipMember(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QString::fromUtf8("<is><t>行2</t></is>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<v>2.25</v>"));
    // Excel numbers 1 January 1900 as 1 and 1 March as 61, so 3 March in row index 2 is 63. Style
    // 1 is the added format, after the default style 0.
    EXPECT_TRUE(sheet.contains("<c r=\"C3\" s=\"1\"><v>63</v></c>")) << sheet.toStdString();
}
