// What leaves the grid: the .xlsx export read back from its sheet XML, and
// the number of pages of a print to PDF.
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "messagebox.h"
#include "testunzip.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstring>
#include <iterator>

#include <gtest/gtest.h>

namespace {

TEST(GridExport, WorkbookHoldsTheTextsAsShown)
{
    QTemporaryDir dir;
    // Starts without rows: SetFixedRowCount(2) creates the title and heading rows, and InsertRow
    // then adds the data as row 2.
    CGridCtrl grid(0, 4, 0, 0);
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetFixedRowCount(2);
    grid.SetItemText(0, 0, "生日为今天的患者");
    grid.SetCellCombine(0, 0, 0, 3);
    const char *headings[] = {"病历号", "姓名", "内部编号", "牙位"};
    for (int c = 0; c < 4; ++c)
        grid.SetItemText(1, c, headings[c]);
    grid.SetColumnWidth(2, 0); // hidden column
    const int row = grid.InsertRow("A0001");
    grid.SetItemText(row, 1, "张三");
    grid.SetItemText(row, 2, "secret-id");
    // This cell type shows "18,21" for the name "*18*21" set below. The export must carry the
    // shown text.
    grid.SetCellType<CGridCellTeech>(row, 3);
    grid.SetCellName(row, 3, "*18*21");

    const QString file = dir.filePath("out.xlsx");
    ASSERT_TRUE(mgr.ExportToExcel(file));
    // A text may stand in the shared strings or inline in the sheet, so the checks search both
    // members joined together.
    const QString strings = UnzipMember(file, "xl/sharedStrings.xml");
    const QString sheet = UnzipMember(file, "xl/worksheets/sheet1.xml");
    // Written row by row: texts inline in the sheet.
    for (const char *text : {"生日为今天的患者", "病历号", "姓名", "牙位", "A0001", "张三", "18,21"})
        EXPECT_TRUE((strings + sheet).contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE((strings + sheet).contains("secret-id")) << "hidden columns are left out";
    EXPECT_FALSE((strings + sheet).contains("内部编号"));
    // The title spans four grid columns, but the hidden one is dropped from the sheet, so the
    // merge has to shrink from A1:D1 to A1:C1.
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:C1\"/>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("r=\"C3\"")) << "three rows, three shown columns";
}

// One cell's XML in a sheet, by its reference.
QString CellXml(const QString &sheet, const QString &ref)
{
    // The closing quote after the reference keeps A1 from matching A10. When no cell matches,
    // captured(0) is an empty string, which callers can test for.
    const QRegularExpression cell(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    return cell.match(sheet).captured(0);
}

// A sheet can sum what the grid showed as amounts; codes are kept as shown.
TEST(GridExport, AmountsAndDatesAreTypedAndCodesStayText)
{
    // Spreadsheet dates are day numbers counted from 1899-12-30, so 2026-12-16 is 46372.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2026, 12, 16));
    // value has three forms: nullptr expects text, an empty string expects a date worked out from
    // day, and anything else is the literal number. The number format keeps the decimals as shown:
    // "12.50" is stored as 12.5 under "0.00". As a number, "007" would lose its zeros, and 18
    // digits are more than a double holds exactly.
    const struct {
        const char *text;
        const char *value;   // the cell's <v>, nullptr: a text cell
        const char *numberFormat;
    } cases[] = {
        {"12.50", "12.5", "0.00"},
        {"-3", "-3", "0"},
        {"0", "0", "0"},
        {"-0.5", "-0.5", "0.0"},
        {"1200", "1200", "0"},
        {"2026-12-16", "", "yyyy-mm-dd"},
        {"2026-12-16 18:00:00", "", "yyyy-mm-dd hh:mm:ss"},
        {"007", nullptr, nullptr},
        {"13800138000", nullptr, nullptr},
        {"110101199003071234", nullptr, nullptr},
        {"1,200", nullptr, nullptr},
        {"50元", nullptr, nullptr},
        {"2026-02-30", nullptr, nullptr},
        {"12.5%", nullptr, nullptr},
    };
    // Each case a column of its own: a column is typed by all of its cells.
    QTemporaryDir dir;
    CGridCtrl grid(2, int(std::size(cases)), 1, 0);
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetItemText(0, 0, "123");   // a heading stays text
    int col = 0;
    for (const auto &c : cases)
        grid.SetItemText(1, col++, QString::fromUtf8(c.text));
    const QString file = dir.filePath("typed.xlsx");
    ASSERT_TRUE(mgr.ExportToExcel(file));
    const QString sheet = UnzipMember(file, "xl/worksheets/sheet1.xml");
    const QString styles = UnzipMember(file, "xl/styles.xml");
    // The t attribute gives a cell's type, here a text. Numbers are expected without it, which is
    // how the loop below tells the two apart.
    EXPECT_TRUE(CellXml(sheet, "A1").contains("t=\"")) << CellXml(sheet, "A1").toStdString();
    col = 0;
    for (const auto &c : cases) {
        // Sheet rows count from 1, so the data row is 2. A single letter is enough for the column
        // only up to 26 cases.
        const QString cell = CellXml(sheet, QStringLiteral("%1%2").arg(QChar(u'A' + col++)).arg(2));
        SCOPED_TRACE(c.text);
        ASSERT_FALSE(cell.isEmpty()) << sheet.toStdString();
        if (!c.value) {
            EXPECT_TRUE(cell.contains("t=\"")) << cell.toStdString();
            continue;
        }
        EXPECT_FALSE(cell.contains("t=\"")) << cell.toStdString();
        // A bare date is 10 characters long; a longer text also has the time 18:00, three quarters
        // of a day, which gives 46372.75.
        const QString expected = *c.value ? QString::fromUtf8(c.value)
                                          : QString::number(day + (QByteArray(c.text).size() > 10 ? 0.75 : 0), 'g', 15);
        EXPECT_TRUE(cell.contains(QStringLiteral("<v>%1</v>").arg(expected))) << cell.toStdString();
        EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"%1\"").arg(QString::fromUtf8(c.numberFormat))));
    }
}

// A column is typed by all of its cells: one code in it keeps the column's
// counts as text too, a column of eight-digit days is dates; merged
// headings over two rows reach the file written row by row.
TEST(GridExport, ColumnsAreTypedAsAWhole)
{
    // Blank cells do not spoil a date column. "1200" is no day, so it makes its neighbour 20240501
    // a plain number as well; 20241345 has a month 13 and does the same to a real date beside it.
    const struct {
        QStringList cells;
        const char *kind;   // "text", "date" or "number" for every cell
    } columns[] = {
        {{"00012", "12345"}, "text"},
        {{"13800138000", "120"}, "text"},
        {{"20240501", "", "20231231"}, "date"},
        {{"20240501", "1200"}, "number"},
        {{"20241345", "20240501"}, "number"},
    };
    QTemporaryDir dir;
    // Two fixed rows and three data rows, enough for the longest list; shorter lists leave the
    // rest of their column empty.
    CGridCtrl grid(5, int(std::size(columns)), 2, 0);
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetItemText(0, 0, "两行的标题");
    grid.SetCellCombine(0, 0, 1, 0);
    for (int c = 0; c < int(std::size(columns)); ++c)
        for (int r = 0; r < columns[c].cells.size(); ++r)
            grid.SetItemText(2 + r, c, columns[c].cells[r]);
    const QString file = dir.filePath("columns.xlsx");
    ASSERT_TRUE(mgr.ExportToExcel(file));
    const QString sheet = UnzipMember(file, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:A2\"/>")) << sheet.toStdString();
    const QString styles = UnzipMember(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("formatCode=\"yyyy-mm-dd\""));
    for (int c = 0; c < int(std::size(columns)); ++c) {
        for (int r = 0; r < columns[c].cells.size(); ++r) {
            if (columns[c].cells[r].isEmpty())
                continue;
            // Data row r is grid row 2 + r and therefore sheet row 3 + r.
            const QString cell = CellXml(sheet, QStringLiteral("%1%2").arg(QChar(u'A' + c)).arg(3 + r));
            SCOPED_TRACE(columns[c].cells[r].toStdString());
            if (std::strcmp(columns[c].kind, "text") == 0) {
                EXPECT_TRUE(cell.contains("t=\"")) << cell.toStdString();
            } else if (std::strcmp(columns[c].kind, "date") == 0) {
                // The eight digits must arrive as a day number: 20240501 becomes 45413. In a
                // number column the same digits are expected unchanged.
                const double day = QDate(1899, 12, 30).daysTo(QDate::fromString(columns[c].cells[r], "yyyyMMdd"));
                EXPECT_TRUE(cell.contains(QStringLiteral("<v>%1</v>").arg(day))) << cell.toStdString();
            } else {
                EXPECT_TRUE(cell.contains(QStringLiteral("<v>%1</v>").arg(columns[c].cells[r]))) << cell.toStdString();
            }
        }
    }
}

// What does not fit a sheet is told, and no file pretends to be the whole.
TEST(GridExport, CellOverTheSheetsLimitIsRefused)
{
    QTemporaryDir dir;
    CGridCtrl grid(2, 2, 0, 0);
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetItemText(0, 0, "x");
    // The oversized text sits in the last cell, after one that fits. The warning counts from 1, so
    // cell (1, 1) is named as row 2, column 2.
    grid.SetItemText(1, 1, QString(40000, QLatin1Char('a')));
    QStringList warnings;
    // Answers message boxes in place of a user and records their text. It holds a reference to the
    // local list, so it has to be removed before the test ends.
    SetMessageBoxAnswerer([&warnings](const MessageBoxRequest &box) {
        warnings << box.text;
        return QMessageBox::Ok;
    });
    const QString file = dir.filePath("long.xlsx");
    EXPECT_FALSE(mgr.ExportToExcel(file));
    SetMessageBoxAnswerer(nullptr);
    EXPECT_EQ(warnings, QStringList({"第2行第2列的内容超过了Excel单元格的上限（32,767个字符），文件没有保存。"}));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(GridExport, FileChooserCancelAndUnwritablePath)
{
    QTemporaryDir dir;
    CGridCtrl grid(1, 1, 0, 0);
    CGridMgr mgr;
    mgr.SetGridCtrl(&grid);
    grid.SetItemText(0, 0, "x");
    // An empty path stands for a cancelled dialog: the export returns false.
    CGridMgr::SetExportFileChooser([] { return QString(); });
    EXPECT_FALSE(mgr.ExportToExcel());
    const QString chosen = dir.filePath("chosen.xlsx");   // the dialog gives the ending
    CGridMgr::SetExportFileChooser([chosen] { return chosen; });
    EXPECT_TRUE(mgr.ExportToExcel());
    EXPECT_TRUE(QFile::exists(chosen));
    // The chooser is set on the class, not on mgr, so it would otherwise carry over into later
    // tests.
    CGridMgr::SetExportFileChooser(nullptr);

    int warnings = 0;
    SetMessageBoxAnswerer([&warnings](const MessageBoxRequest &) {
        ++warnings;
        return QMessageBox::Ok;
    });
    // A path passed in needs no chooser. The folder does not exist, so the export must fail and
    // say so exactly once.
    EXPECT_FALSE(mgr.ExportToExcel(dir.filePath("no/such/folder/x.xlsx")));
    EXPECT_EQ(warnings, 1);
    SetMessageBoxAnswerer(nullptr);
}

// Counts the page objects in the raw PDF, or returns -1 if the file cannot be opened, which no
// expected count equals.
int PdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = pdf.readAll();
    // The character after "Page" must not be an s, or the "/Type /Pages" node of the page tree
    // would be counted as well.
    static const QRegularExpression page("/Type\\s*/Page[^s]");
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}

// fromPage 0 prints everything; otherwise fromPage and toPage bound the range, counted from 1.
// pages is the number expected in the PDF.
struct PrintCase {
    const char *name;
    int dataRows;
    int columns;
    int fromPage;
    int toPage;
    int pages;
};

class GridPrint : public ::testing::TestWithParam<PrintCase>
{
};

// A4 with 10 mm margins leaves 277 mm, 1046 pixels at 96 to the inch: a
// 100-pixel heading row and nine 100-pixel rows fit on a page.
TEST_P(GridPrint, PagesAsExpected)
{
    const PrintCase &c = GetParam();
    QTemporaryDir dir;
    CGridCtrl grid(1, c.columns, 1, 0);
    // The expected page counts rest on 96 pixels to the inch; at another resolution they would not
    // hold, so the test stops here.
    ASSERT_EQ(grid.logicalDpiY(), 96);
    grid.SetDefCellHeight(100);
    grid.SetItemText(0, 0, "heading");
    // Text in the last column as well gives each row content across the full width of the grid.
    for (int r = 0; r < c.dataRows; ++r)
        grid.SetItemText(grid.InsertRow(QString::number(r)), c.columns - 1, "end");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    if (c.fromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(c.fromPage, c.toPage);
    }
    ASSERT_TRUE(grid.Print(&printer));
    EXPECT_EQ(PdfPages(dir.filePath("grid.pdf")), c.pages);
}

// Nine rows and the heading take 1000 of the 1046 pixels, so a tenth row needs a second page and
// 30 rows need four. Forty columns are scaled down to the page width, which shrinks the rows too:
// 50 of them fit on two pages. Pages 2 to 3 of the four are two.
const PrintCase kPrints[] = {
    {"HeadingOnly", 0, 3, 0, 0, 1},
    {"OnePage", 9, 3, 0, 0, 1},
    {"SpillsToSecondPage", 10, 3, 0, 0, 2},
    {"ThirtyRows", 30, 3, 0, 0, 4},
    {"WideGridShrinksToPageWidth", 50, 40, 0, 0, 2},
    {"PageRange", 30, 3, 2, 3, 2},
};

INSTANTIATE_TEST_SUITE_P(Table, GridPrint, ::testing::ValuesIn(kPrints),
                         [](const auto &info) { return info.param.name; });

TEST(GridPrintDialog, HookStandsInForTheDialog)
{
    QTemporaryDir dir;
    CGridCtrl grid(3, 2, 1, 0);
    const QString file = dir.filePath("hook.pdf");
    // A hook returning false acts as a cancelled dialog, and Print() reports false.
    CGridCtrl::SetPrintDialogHook([](QPrinter &) { return false; });
    EXPECT_FALSE(grid.Print());
    // Sets up the printer as the dialog would, then returns true to go ahead. The path is captured
    // by copy.
    CGridCtrl::SetPrintDialogHook([file](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    EXPECT_TRUE(grid.Print());
    // The hook belongs to the class and would otherwise answer for later grids too.
    CGridCtrl::SetPrintDialogHook(nullptr);
    EXPECT_EQ(PdfPages(file), 1);
}

} // namespace
