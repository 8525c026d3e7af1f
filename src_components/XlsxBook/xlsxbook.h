// A small .xlsx workbook writer on libxlsxwriter: one book, its sheets,
// fonts and cell formats, text, number and date cells, column widths, row
// heights and merges. The file is written by Save(); a book released unsaved
// leaves nothing behind. libxlsxwriter cannot read a cell back, so callers
// gather a cell's text before they write it.
//
// What does not fit a sheet (a row past 1,048,576, a text over 32,767
// characters) fails the write; the book then refuses to save and LastError
// says what did not fit. A book written row by row (each row after the one
// before) keeps only the current row in memory; a block merged there is
// given in its first row and finished as the rows below it are reached.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class CXlsxBook
{
public:
    enum class Align { General, Left, Centre, Right };
    // Colours as 0xRRGGBB; kBlack and kRed are the two the exports use.
    static constexpr std::uint32_t kBlack = 0x000000;
    static constexpr std::uint32_t kRed = 0xFF0000;

    struct Style
    {
        int font = -1;                  // from AddFont, -1 the default font
        Align vertical = Align::General;
        Align horizontal = Align::General;
        QString numberFormat;           // "0", "0.00", or "" for general
        bool thinBorder = false;
        std::int64_t background = -1;   // 0xRRGGBB, -1 none
    };

    enum class Mode { Normal, RowByRow };

    // Prepares a book that Save() writes to path; false (see LastError) when
    // it cannot be made.
    explicit CXlsxBook(const QString &path, Mode mode = Mode::Normal);
    ~CXlsxBook();
    CXlsxBook(const CXlsxBook &) = delete;
    CXlsxBook &operator=(const CXlsxBook &) = delete;

    bool IsValid() const { return m_book != nullptr; }
    // Adds a sheet and makes it the one the cell operations write to.
    bool AddSheet(const QString &name);
    int AddFont(std::uint32_t colour, bool bold);
    int AddFormat(const Style &style);

    // format -1 writes without a format. False when the cell did not fit
    // (LastError says which); the book then refuses to save.
    bool WriteText(int row, int col, const QString &text, int format = -1);
    bool WriteNumber(int row, int col, double value, int format = -1);
    // A date cell; give it a format with a date numberFormat ("yyyy-mm-dd").
    bool WriteDate(int row, int col, const QDateTime &when, int format = -1);
    bool WriteBlank(int row, int col, int format = -1);
    // A cell did not fit: the book will not be saved.
    bool Failed() const { return m_failed; }
    void SetColumnWidth(int first, int last, double width);
    void SetRowHeight(int row, double points);
    // Merges the block and writes text into it. In a book written row by row
    // it is given while its first row is the one written.
    void Merge(int firstRow, int lastRow, int firstCol, int lastCol, const QString &text = QString(),
               int format = -1);

    // Writes the file; false with LastError on failure. The book is spent
    // either way.
    bool Save();
    QString LastError() const { return m_error; }

private:
    struct Block {
        int firstRow, lastRow, firstCol, lastCol;
        QString text;
        int format;
    };
    // Row by row: the rows up to row are reached, blocks merged over them
    // padded and, in their last row, merged.
    void EnterRow(int row);
    void FinishBlocks();
    void FinishBlock(const Block &block);
    lxw_format *FormatAt(int format) const;
    bool Usable();
    bool Check(int error, int row, int col);

    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<lxw_format *> m_formats;
    std::vector<std::pair<std::uint32_t, bool>> m_fonts;
    bool m_rowByRow = false;
    int m_row = -1;
    std::vector<Block> m_blocks;   // merged over rows not reached yet
    QString m_error;
    bool m_failed = false;
};
