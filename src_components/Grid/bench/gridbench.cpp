// Filling a 10,000-row, 12-column list grid the way the list windows do
// (InsertRow, then SetItemText per cell, a hidden id per row), showing it,
// and sorting it by a number column and by a text column.
#include "gridctrl.h"

#include <QApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 12;

void Fill(CGridCtrl &grid, bool rowHeights = false)
{
    grid.SetColumnCount(kCols);
    grid.SetFixedRowCount(1);
    grid.SetListMode(true);
    grid.SetEditable(false);
    grid.SetHeaderSort(true);
    for (int c = 0; c < kCols; ++c)
        grid.SetItemText(0, c, QStringLiteral("列%1").arg(c));
    QRandomGenerator random(7);
    for (int r = 0; r < kRows; ++r) {
        const int row = grid.InsertRow(QStringLiteral("P%1").arg(random.bounded(100000), 6, 10, QLatin1Char('0')));
        if (rowHeights)
            grid.SetRowHeight(row, 25);
        grid.SetCellName(row, 0, QStringLiteral("%1").arg(r, 32, 16, QLatin1Char('0')));
        grid.SetItemText(row, 1, QStringLiteral("张%1").arg(random.bounded(1000)));
        grid.SetItemText(row, 2, QString::number(random.bounded(100000) / 100.0, 'f', 2));
        for (int c = 3; c < kCols; ++c)
            grid.SetItemText(row, c, QStringLiteral("text %1-%2").arg(r).arg(c));
    }
}

void BM_FillAndShow(benchmark::State &state)
{
    for (auto _ : state) {
        CGridCtrl grid;
        grid.resize(1000, 700);
        Fill(grid, state.range(0) != 0);
        grid.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
}
// Arg 1: every row also gets its own height, as several list windows do.
BENCHMARK(BM_FillAndShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State &state)
{
    CGridCtrl grid;
    grid.resize(1000, 700);
    Fill(grid);
    grid.show();
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        grid.SortTextItems(static_cast<int>(state.range(0)), ascending);
        QApplication::processEvents();
        ascending = !ascending;
    }
}
BENCHMARK(BM_Sort)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
