// The .xlsx writer behind CGridMgr::ExportToExcel, on libxlsxwriter.
#include "gridexcel.h"

#include "gridctrl.h"
#include "trace.h"

#include <QFile>

#include <xlsxwriter.h>

#include <functional>
#include <vector>

namespace {

// Grid index -> sheet index, -1 for a hidden row or column.
std::vector<int> ShownIndexes(int count, const std::function<int(int)> &size)
{
    std::vector<int> shown(static_cast<size_t>(count), -1);
    int next = 0;
    for (int i = 0; i < count; ++i)
        if (size(i) > 0)
            shown[static_cast<size_t>(i)] = next++;
    return shown;
}

} // namespace

bool WriteGridXlsx(const CGridCtrl &grid, const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new(file.constData());
    if (!book) {
        Trace("TOLV:GRID cannot create %s TOLV.Error", file.constData());
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *heading = workbook_add_format(book);
    format_set_bold(heading);
    format_set_bg_color(heading, 0xF0F0F0);
    format_set_border(heading, LXW_BORDER_THIN);
    lxw_format *plain = workbook_add_format(book);
    format_set_border(plain, LXW_BORDER_THIN);

    const std::vector<int> rows = ShownIndexes(grid.GetRowCount(), [&](int r) { return grid.RowPixels(r); });
    const std::vector<int> cols = ShownIndexes(grid.GetColumnCount(), [&](int c) { return grid.ColumnPixels(c); });
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const int x = cols[static_cast<size_t>(c)];
        if (x >= 0)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(x), static_cast<lxw_col_t>(x),
                                 grid.ColumnPixels(c) / 7.0, nullptr);
    }
    const auto textOf = [&grid](int r, int c) {
        return grid.GetCell(r, c)->GetShownText().toUtf8();
    };
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        const int y = rows[static_cast<size_t>(r)];
        if (y < 0)
            continue;
        worksheet_set_row(sheet, static_cast<lxw_row_t>(y), grid.RowPixels(r) * 0.75, nullptr);
        lxw_format *format = r < grid.GetFixedRowCount() ? heading : plain;
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const int x = cols[static_cast<size_t>(c)];
            if (x < 0)
                continue;
            const QByteArray text = textOf(r, c);
            if (text.isEmpty())
                worksheet_write_blank(sheet, static_cast<lxw_row_t>(y), static_cast<lxw_col_t>(x), format);
            else
                worksheet_write_string(sheet, static_cast<lxw_row_t>(y), static_cast<lxw_col_t>(x),
                                       text.constData(), format);
        }
    }
    for (const CCellRange &span : grid.GetMergedRanges()) {
        // The merged block as far as it is shown.
        int y1 = -1, y2 = -1, x1 = -1, x2 = -1;
        for (int r = span.minRow; r <= span.maxRow; ++r)
            if (rows[static_cast<size_t>(r)] >= 0) {
                y1 = y1 < 0 ? rows[static_cast<size_t>(r)] : y1;
                y2 = rows[static_cast<size_t>(r)];
            }
        for (int c = span.minCol; c <= span.maxCol; ++c)
            if (cols[static_cast<size_t>(c)] >= 0) {
                x1 = x1 < 0 ? cols[static_cast<size_t>(c)] : x1;
                x2 = cols[static_cast<size_t>(c)];
            }
        if (y1 < 0 || x1 < 0 || (y1 == y2 && x1 == x2))
            continue;
        lxw_format *format = span.minRow < grid.GetFixedRowCount() ? heading : plain;
        worksheet_merge_range(sheet, static_cast<lxw_row_t>(y1), static_cast<lxw_col_t>(x1),
                              static_cast<lxw_row_t>(y2), static_cast<lxw_col_t>(x2),
                              textOf(span.minRow, span.minCol).constData(), format);
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        Trace("TOLV:GRID cannot write %s: %s TOLV.Error", file.constData(), lxw_strerror(error));
        return false;
    }
    return true;
}
