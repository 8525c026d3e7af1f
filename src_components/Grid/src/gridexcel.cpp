// The .xlsx writer behind CGridMgr::ExportToExcel, on CXlsxBook.
#include "gridexcel.h"

#include "gridctrl.h"
#include "trace.h"
#include "xlsxbook.h"

#include <QFile>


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
    CXlsxBook book(path);
    if (!book.AddSheet(QString())) {
        Trace("TOLV:GRID cannot create %s TOLV.Error", QFile::encodeName(path).constData());
        return false;
    }
    const int boldFont = book.AddFont(CXlsxBook::kBlack, true);
    CXlsxBook::Style headingStyle;
    headingStyle.font = boldFont;
    headingStyle.thinBorder = true;
    headingStyle.background = 0xF0F0F0;
    const int heading = book.AddFormat(headingStyle);
    CXlsxBook::Style plainStyle;
    plainStyle.thinBorder = true;
    const int plain = book.AddFormat(plainStyle);

    const std::vector<int> rows = ShownIndexes(grid.GetRowCount(), [&](int r) { return grid.RowPixels(r); });
    const std::vector<int> cols = ShownIndexes(grid.GetColumnCount(), [&](int c) { return grid.ColumnPixels(c); });
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        const int x = cols[static_cast<size_t>(c)];
        if (x >= 0)
            book.SetColumnWidth(x, x, grid.ColumnPixels(c) / 7.0);
    }
    const auto textOf = [&grid](int r, int c) { return grid.GetCell(r, c)->GetShownText(); };
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        const int y = rows[static_cast<size_t>(r)];
        if (y < 0)
            continue;
        book.SetRowHeight(y, grid.RowPixels(r) * 0.75);
        const int format = r < grid.GetFixedRowCount() ? heading : plain;
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const int x = cols[static_cast<size_t>(c)];
            if (x >= 0)
                book.WriteText(y, x, textOf(r, c), format);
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
        book.Merge(y1, y2, x1, x2, textOf(span.minRow, span.minCol),
                   span.minRow < grid.GetFixedRowCount() ? heading : plain);
    }
    if (book.Save())
        return true;
    Trace("TOLV:GRID cannot write %s: %s TOLV.Error", QFile::encodeName(path).constData(),
          book.LastError().toUtf8().constData());
    return false;
}
