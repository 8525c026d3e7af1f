/*
 * Builds an .xlsx workbook through libxlsxwriter, handing out fonts and formats as indexes into
 * its own lists. A sheet must be added before cells can be written. Each cell write checks that
 * book and sheet exist, moves the current row forward, calls the library and passes its result to
 * Check, which remembers the first failure. Row by row, merged blocks that reach further down wait
 * in m_blocks and are padded and merged as their rows come up. Save completes waiting blocks, then
 * writes the file or, after a failure, discards the book.
 */
#include "xlsxbook.h"

#include <QFile>

#include <algorithm>

#include <xlsxwriter.h>

namespace {

std::uint8_t XlsxAlignFor(CXlsxBook::Align align, bool vertical)
{
    switch (align) {
    case CXlsxBook::Align::Left: return LXW_ALIGN_LEFT;
    // format_set_align takes both directions through the same call, so centring needs a different
    // constant for each.
    case CXlsxBook::Align::Centre: return vertical ? LXW_ALIGN_VERTICAL_CENTER : LXW_ALIGN_CENTER;
    case CXlsxBook::Align::Right: return LXW_ALIGN_RIGHT;
    case CXlsxBook::Align::General: break;
    }
    return LXW_ALIGN_NONE;
}

// libxlsxwriter takes black as its own marker: 0 would mean "automatic".
lxw_color_t XlsxColour(std::uint32_t rgb)
{
    return rgb == CXlsxBook::kBlack ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : rgb;
}

} // namespace

CXlsxBook::CXlsxBook(const QString &path, Mode mode)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    m_rowByRow = mode == Mode::RowByRow;
    // In this mode the library lets go of a row once a later one is begun, so cells must come in
    // row order.
    options.constant_memory = m_rowByRow ? LXW_TRUE : LXW_FALSE;
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book)
        m_error = QStringLiteral("cannot create workbook %1").arg(path);
}

CXlsxBook::~CXlsxBook()
{
    // Save sets m_book to null, so a book already spent is not freed twice.
    if (m_book)
        lxw_workbook_free(m_book);
}

bool CXlsxBook::Usable()
{
    if (m_book && m_sheet)
        return true;
    // An earlier message, such as the constructor's, is kept because it names the real cause.
    if (m_error.isEmpty())
        m_error = QStringLiteral("no sheet to write to");
    return false;
}

bool CXlsxBook::AddSheet(const QString &name)
{
    if (!m_book)
        return false;
    const QByteArray utf8 = name.toUtf8();
    // Blocks still waiting belong to the sheet being left, so they are finished before m_sheet
    // changes. Row counting then starts afresh for the new sheet.
    FinishBlocks();
    m_row = -1;
    // A null name lets the library choose one, such as Sheet1.
    lxw_worksheet *sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet) {
        m_error = QStringLiteral("cannot add sheet %1").arg(name);
        return false;
    }
    m_sheet = sheet;
    return true;
}

int CXlsxBook::AddFont(std::uint32_t colour, bool bold)
{
    // Only noted here; AddFormat applies it to a format. Equal fonts get separate indexes.
    m_fonts.emplace_back(colour, bold);
    return static_cast<int>(m_fonts.size()) - 1;
}

int CXlsxBook::AddFormat(const Style &style)
{
    if (!m_book)
        return -1;
    lxw_format *format = workbook_add_format(m_book);
    // An index outside the list, -1 included, leaves the format with the default font.
    if (style.font >= 0 && style.font < static_cast<int>(m_fonts.size())) {
        const auto &[colour, bold] = m_fonts[static_cast<size_t>(style.font)];
        format_set_font_color(format, XlsxColour(colour));
        if (bold)
            format_set_bold(format);
    }
    if (style.vertical != Align::General)
        format_set_align(format, XlsxAlignFor(style.vertical, true));
    if (style.horizontal != Align::General)
        format_set_align(format, XlsxAlignFor(style.horizontal, false));
    if (!style.numberFormat.isEmpty())
        format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.thinBorder)
        format_set_border(format, LXW_BORDER_THIN);
    if (style.background >= 0)
        format_set_bg_color(format, static_cast<lxw_color_t>(style.background));
    // The workbook owns the format; this pointer is valid only until the workbook is freed.
    m_formats.push_back(format);
    return static_cast<int>(m_formats.size()) - 1;
}

lxw_format *CXlsxBook::FormatAt(int format) const
{
    // An index out of range gives null, which the library takes as no format.
    return format >= 0 && format < static_cast<int>(m_formats.size()) ? m_formats[static_cast<size_t>(format)]
                                                                       : nullptr;
}

// The first cell that did not fit is the one told.
bool CXlsxBook::Check(int error, int row, int col)
{
    if (error == LXW_NO_ERROR)
        return true;
    if (!m_failed) {
        // Rows and columns are counted from zero in the code and from one in the message: row 3,
        // column 0 is told as row 4, column 1.
        const QString cell = QStringLiteral("第%1行第%2列").arg(row + 1).arg(col + 1);
        if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
            m_error = cell + QStringLiteral("超出了Excel工作表的范围（最多1,048,576行、16,384列），文件没有保存。"
                                            "请缩小范围，分几次导出。");
        else if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
            m_error = cell + QStringLiteral("的内容超过了Excel单元格的上限（32,767个字符），文件没有保存。");
        else
            m_error = cell + QStringLiteral("无法写入：") + QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error)));
    }
    // Never reset, so later cells that fit do not make the book savable again.
    m_failed = true;
    return false;
}

bool CXlsxBook::WriteText(int row, int col, const QString &text, int format)
{
    if (!Usable())
        return false;
    EnterRow(row);
    // An empty text becomes a blank cell, which still shows its format.
    if (text.isEmpty())
        return WriteBlank(row, col, format);
    return Check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                        text.toUtf8().constData(), FormatAt(format)),
                 row, col);
}

bool CXlsxBook::WriteNumber(int row, int col, double value, int format)
{
    if (!Usable())
        return false;
    EnterRow(row);
    return Check(worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value,
                                        FormatAt(format)),
                 row, col);
}

bool CXlsxBook::WriteDate(int row, int col, const QDateTime &when, int format)
{
    if (!Usable())
        return false;
    EnterRow(row);
    const QDate date = when.date();
    const QTime time = when.time();
    // Milliseconds go into the fraction of the seconds: 30 s and 500 ms become 30.5.
    lxw_datetime value{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                       time.second() + time.msec() / 1000.0};
    return Check(worksheet_write_datetime(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), &value,
                                          FormatAt(format)),
                 row, col);
}

bool CXlsxBook::WriteBlank(int row, int col, int format)
{
    if (!Usable())
        return false;
    EnterRow(row);
    return Check(worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                       FormatAt(format)),
                 row, col);
}

void CXlsxBook::SetColumnWidth(int first, int last, double width)
{
    if (Usable())
        worksheet_set_column(m_sheet, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last), width,
                             nullptr);
}

void CXlsxBook::SetRowHeight(int row, double points)
{
    if (!Usable())
        return;
    EnterRow(row);
    // A row height has no column, so a failure is reported against the first one.
    Check(worksheet_set_row(m_sheet, static_cast<lxw_row_t>(row), points, nullptr), row, 0);
}

void CXlsxBook::Merge(int firstRow, int lastRow, int firstCol, int lastCol, const QString &text, int format)
{
    if (!Usable())
        return;
    // With the whole sheet in memory the library can merge the block at once, rows below included.
    if (!m_rowByRow) {
        FinishBlock({firstRow, lastRow, firstCol, lastCol, text, format});
        return;
    }
    // The block's first row now; the rows below it as they are reached.
    WriteText(firstRow, firstCol, text, format);
    // The covered cells are written as blanks so that each carries the format, borders included.
    for (int col = firstCol + 1; col <= lastCol; ++col)
        WriteBlank(firstRow, col, format);
    // A block of one row has nothing to wait for and is merged while that row is current.
    if (lastRow <= firstRow)
        FinishBlock({firstRow, lastRow, firstCol, lastCol, text, format});
    else
        m_blocks.push_back({firstRow, lastRow, firstCol, lastCol, text, format});
}

void CXlsxBook::FinishBlock(const Block &block)
{
    // Row by row, the library records the block and writes what lies in the
    // row it is on; its cells in rows already let go were written before.
    Check(worksheet_merge_range(m_sheet, static_cast<lxw_row_t>(block.firstRow), static_cast<lxw_col_t>(block.firstCol),
                                static_cast<lxw_row_t>(block.lastRow), static_cast<lxw_col_t>(block.lastCol),
                                block.text.toUtf8().constData(), FormatAt(block.format)),
          block.firstRow, block.firstCol);
}

void CXlsxBook::FinishBlocks()
{
    // Entering the lowest last row takes every waiting block through its end; -1 means none is
    // waiting.
    int last = -1;
    for (const Block &block : m_blocks)
        last = std::max(last, block.lastRow);
    if (m_sheet && last >= 0)
        EnterRow(last);
}

// For a block over rows 0 to 2 and a next cell in row 3, the loop pads row 1, pads row 2 and
// merges the block there, then leaves m_row at 3. The padding precedes the caller's own cells in a
// row.
void CXlsxBook::EnterRow(int row)
{
    if (!m_rowByRow || row <= m_row)
        return;
    // Stops once no block is waiting, so a jump over many empty rows costs nothing.
    while (!m_blocks.empty() && m_row < row) {
        ++m_row;
        std::vector<Block> open;
        for (const Block &block : m_blocks) {
            // Merge has already written a block's first row, so padding begins in the row after
            // it.
            if (block.firstRow >= m_row || block.lastRow < m_row) {
                open.push_back(block);
                continue;
            }
            for (int col = block.firstCol; col <= block.lastCol; ++col)
                Check(worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(m_row), static_cast<lxw_col_t>(col),
                                            FormatAt(block.format)),
                      m_row, col);
            // The merge has to happen now, while the library still holds the block's last row.
            if (block.lastRow == m_row)
                FinishBlock(block);
            else
                open.push_back(block);
        }
        m_blocks = std::move(open);
    }
    m_row = row;
}

bool CXlsxBook::Save()
{
    if (!m_book) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("the workbook was already saved");
        return false;
    }
    // Comes before the test of m_failed, because padding or merging the remaining blocks can
    // itself fail.
    FinishBlocks();
    if (m_failed) {   // what did fit is not saved as if it were the whole
        // Frees the book without writing a file.
        lxw_workbook_free(m_book);
        m_book = nullptr;
        m_sheet = nullptr;
        m_formats.clear();
        return false;
    }
    const lxw_error error = workbook_close(m_book);
    // workbook_close frees the workbook even when it fails, so the pointers are dropped before the
    // result is looked at.
    m_book = nullptr;
    m_sheet = nullptr;
    m_formats.clear();
    if (error == LXW_NO_ERROR)
        return true;
    m_error = QString::fromUtf8(lxw_strerror(error));
    return false;
}
