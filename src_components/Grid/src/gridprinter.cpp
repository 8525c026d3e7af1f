// Page layout and drawing of a printed grid. Cells draw themselves as on
// screen, in grid pixels, under a scaling to the printer's resolution.
#include "gridprinter.h"

#include "gridctrl.h"
#include "gridmodel.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

std::function<bool(QPrinter &)> &DialogHook()
{
    static std::function<bool(QPrinter &)> hook;
    return hook;
}

// Hundredths of a millimetre to printer pixels.
double ToDevice(int hundredths, int resolution)
{
    // An inch is 2540 hundredths of a millimetre: 1000 at 600 dpi gives about 236 pixels.
    return hundredths / 2540.0 * resolution;
}

} // namespace

GridPrinter::GridPrinter(const CGridCtrl &grid) : m_grid(grid) {}

void GridPrinter::SetDialogHook(std::function<bool(QPrinter &)> hook)
{
    DialogHook() = std::move(hook);
}

bool GridPrinter::Print(QPrinter *printer)
{
    if (printer) {
        PrintTo(*printer);
        return true;
    }
    QPrinter own(QPrinter::HighResolution);
    bool accepted = false;
    // A hook takes the dialog's place: it may set up the printer, and its result decides whether
    // anything is printed.
    if (DialogHook()) {
        accepted = DialogHook()(own);
    } else {
        QPrintDialog dialog(&own, const_cast<CGridCtrl *>(&m_grid));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (accepted)
        PrintTo(own);
    return accepted;
}

// Columns of zero width are left out here, so layout and drawing work on the same list and hidden
// columns take no room.
std::vector<int> GridPrinter::ShownColumns() const
{
    std::vector<int> cols;
    for (int c = 0; c < m_grid.GetColumnCount(); ++c)
        if (m_grid.ColumnPixels(c) > 0)
            cols.push_back(c);
    return cols;
}

std::vector<int> GridPrinter::HeadingRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < m_grid.GetFixedRowCount(); ++r)
        if (m_grid.RowPixels(r) > 0)
            rows.push_back(r);
    return rows;
}

GridPrinter::Frame GridPrinter::PageFrame(QPrinter &printer) const
{
    int header = 0, footer = 0, left = 0, right = 0, top = 0, bottom = 0, gap = 0;
    m_grid.GetPrintMarginInfo(header, footer, left, right, top, bottom, gap);
    const int dpi = printer.resolution();
    // The whole paper, not the printable area: the margins come from the grid alone. This fits a
    // printer in full page mode, which PrintTo sets; a caller of PrintPages has to set it for its
    // own painter.
    const QRectF paper = printer.pageLayout().fullRectPixels(dpi);
    Frame frame;
    frame.left = ToDevice(left, dpi);
    frame.top = ToDevice(top + header + gap, dpi);
    frame.width = paper.width() - frame.left - ToDevice(right, dpi);
    frame.height = paper.height() - frame.top - ToDevice(bottom + footer, dpi);
    int gridWidth = 0;
    for (int c : ShownColumns())
        gridWidth += m_grid.ColumnPixels(c);
    // Printer pixels for one grid pixel. At 600 dpi against 96 this is 6.25, so a grid 1000 pixels
    // wide needs 6250; if the frame has only 4500, the scale drops to 4.5. Heights shrink with it,
    // so more rows fit on a page.
    frame.scale = dpi / double(std::max(1, m_grid.logicalDpiX()));
    if (gridWidth * frame.scale > frame.width && gridWidth > 0)
        frame.scale = frame.width / gridWidth;
    return frame;
}

std::vector<std::vector<int>> GridPrinter::Paginate(QPrinter &printer) const
{
    const Frame frame = PageFrame(printer);
    // The page height in grid pixels, so that row heights can be added up unscaled.
    const double room = frame.height / frame.scale;
    double heading = 0;
    for (int r : HeadingRows())
        heading += m_grid.RowPixels(r);
    // There is one page from the start, so a grid without body rows still prints its heading.
    std::vector<std::vector<int>> pages(1);
    double used = heading;
    for (int r = m_grid.GetFixedRowCount(); r < m_grid.GetRowCount(); ++r) {
        const int height = m_grid.RowPixels(r);
        if (height == 0)
            continue;
        // With room for 100, a heading of 20 and rows of 30, two rows reach 80 and the third would
        // reach 110, so it opens a new page. A row is always accepted on an empty page; otherwise
        // a row taller than the room would leave a blank page before it.
        if (!pages.back().empty() && used + height > room) {
            pages.emplace_back();
            used = heading;
        }
        pages.back().push_back(r);
        used += height;
    }
    return pages;
}

void GridPrinter::PrintTo(QPrinter &printer) const
{
    // Set before the painter begins, so that the origin is the paper's corner, from which
    // PageFrame measures.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    bool firstPage = true;
    PrintPages(printer, painter, firstPage);
    painter.end();
}

void GridPrinter::PrintPages(QPrinter &printer, QPainter &painter, bool &firstPage) const
{
    const std::vector<std::vector<int>> pages = Paginate(printer);
    const Frame frame = PageFrame(printer);
    int first = 1;
    int last = static_cast<int>(pages.size());
    // Pages count from 1. Of five pages, a range of 3 to 9 prints 3 to 5, and a range starting at
    // 7 draws none. An end below the start prints the start page alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, std::max(printer.toPage(), first));
    }
    // A printer that makes copies itself gets the pages once; for others the whole run of pages is
    // drawn again for each copy.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    for (int copy = 0; copy < copies; ++copy) {
        for (int page = first; page <= last; ++page) {
            // Beginning the painter has already opened the first page. The flag belongs to the
            // caller, so further output can follow on the same printer without losing a page
            // break.
            if (!firstPage)
                printer.newPage();
            firstPage = false;
            PaintPage(painter, frame, pages[static_cast<size_t>(page - 1)]);
        }
    }
}

void GridPrinter::PaintPage(QPainter &painter, const Frame &frame, const std::vector<int> &rows) const
{
    const GridModel &model = *m_grid.m_model;
    std::vector<int> printed = HeadingRows();
    // Paginate starts after the fixed rows, so no heading row comes up twice in this list.
    printed.insert(printed.end(), rows.begin(), rows.end());
    const std::vector<int> cols = ShownColumns();
    std::vector<int> rowTop(printed.size());
    std::vector<int> colLeft(cols.size());
    int y = 0;
    for (size_t i = 0; i < printed.size(); ++i) {
        rowTop[i] = y;
        y += m_grid.RowPixels(printed[i]);
    }
    int x = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        colLeft[i] = x;
        x += m_grid.ColumnPixels(cols[i]);
    }
    GridDrawContext ctx = m_grid.DrawContext();
    ctx.printing = true;

    painter.save();
    painter.translate(frame.left, frame.top);
    // From here on positions and sizes are grid pixels, with the origin at the frame's top left
    // corner.
    painter.scale(frame.scale, frame.scale);
    for (size_t i = 0; i < printed.size(); ++i) {
        const int row = printed[i];
        for (size_t j = 0; j < cols.size(); ++j) {
            const int col = cols[j];
            const CCellRange span = model.spanAt(row, col);
            // A merged block is drawn once, from the first of its cells on the page.
            const bool firstRow = span.minRow == row || i == 0 || printed[i - 1] < span.minRow;
            const bool firstCol = span.minCol == col || j == 0 || cols[j - 1] < span.minCol;
            // Take a block over rows 2 to 5 on a page that shows heading row 0 and then row 4. Row
            // 4 draws it, because the row printed before it lies above the block; row 5 follows
            // row 4 and is skipped.
            if (!firstRow || !firstCol)
                continue;
            int width = 0;
            // Only shown columns, and below only rows on this page, count towards the size. A
            // block cut by a page break is drawn on both pages, each time as large as its part
            // there.
            for (size_t k = j; k < cols.size() && cols[k] <= span.maxCol; ++k)
                width += m_grid.ColumnPixels(cols[k]);
            int height = 0;
            for (size_t k = i; k < printed.size() && printed[k] <= span.maxRow; ++k)
                height += m_grid.RowPixels(printed[k]);
            const QRect rect(colLeft[j], rowTop[i], width, height);
            ctx.fixed = model.isFixed(span.minRow, span.minCol);
            // Content and fixed state come from the block's first cell, even when that cell is
            // hidden or on an earlier page.
            const CGridCell &cell = model.cellOrEmpty(span.minRow, span.minCol);
            cell.Draw(&painter, rect, ctx);
            cell.DrawBorders(&painter, rect);
            // Drawn after the cell so that its background does not cover the lines.
            if (m_grid.GetGridLines() != GVL_NONE) {
                painter.setPen(QPen(Qt::black, 1));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
        }
    }
    painter.restore();
}
