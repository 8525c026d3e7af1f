// Prints a grid: the fixed rows head every page, the other rows fill the
// pages in order; the grid keeps its screen proportions (96 pixels to the
// inch) unless it is wider than the paper, then it is shrunk to fit.
#pragma once

#include <functional>
#include <vector>

class CGridCtrl;
class QPainter;
class QPrinter;

class GridPrinter
{
public:
    explicit GridPrinter(const CGridCtrl &grid);

    // Without a printer: the dialog hook, or the print dialog.
    bool Print(QPrinter *printer);
    // The rows of each page (without the heading rows) for this printer.
    std::vector<std::vector<int>> Paginate(QPrinter &printer) const;
    // Pages onto a painter already begun on the printer.
    void PrintPages(QPrinter &printer, QPainter &painter, bool &firstPage) const;

    static void SetDialogHook(std::function<bool(QPrinter &)> hook);

private:
    struct Frame {
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
        double scale = 1;
    };

    Frame PageFrame(QPrinter &printer) const;
    void PrintTo(QPrinter &printer) const;
    void PaintPage(QPainter &painter, const Frame &frame, const std::vector<int> &rows) const;
    std::vector<int> ShownColumns() const;
    std::vector<int> HeadingRows() const;

    const CGridCtrl &m_grid;
};
