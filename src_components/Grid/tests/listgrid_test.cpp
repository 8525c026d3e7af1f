// The list grid set-up: what a list window relies on after one call, and a
// header replaced over rows that must stay.
#include "gridctrl.h"
#include "gridmgr.h"
#include "listgrid.h"

#include <QStringList>

#include <span>

#include <gtest/gtest.h>

namespace {

const ListGridColumn kColumns[] = {{"患者", 80}, {"日期", 120}, {"金额", 60}};

QString ListGridRender(const CGridCtrl &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        rows << grid.RowTexts(r).join(',');
    return rows.join('/');
}

} // namespace

// A grid that was a sheet (editable, borders everywhere, more columns, grey)
// becomes a read-only list of exactly the table's columns.
TEST(ListGrid, SetupMakesAReadOnlyListOfTheColumns)
{
    for (bool withManager : {true, false}) {
        SCOPED_TRACE(withManager ? "with manager" : "without manager");
        CGridCtrl grid(3, 5, 0, 0);
        grid.SetBorderDragEverywhere(true);
        grid.SetBkColor(Qt::gray);
        CGridMgr mgr;
        mgr.SetGridStyle(1);
        ListGrid::Setup(&grid, withManager ? &mgr : nullptr, kColumns);

        EXPECT_EQ(grid.GetGridMgr(), withManager ? &mgr : nullptr);
        EXPECT_EQ(mgr.GetGridCtrl(), withManager ? &grid : nullptr);
        EXPECT_EQ(mgr.GetGridStyle(), withManager ? ListGrid::kListStyle : 1);
        EXPECT_EQ(grid.GetBorderDragEverywhere(), !withManager);
        EXPECT_EQ(grid.GetBkColor(), QColor(Qt::white));
        EXPECT_TRUE(grid.GetListMode());
        EXPECT_FALSE(grid.IsEditable());
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetRowCount(), 3);
        ASSERT_EQ(grid.GetColumnCount(), 3);
        for (int col = 0; col < 3; ++col) {
            EXPECT_EQ(grid.GetItemText(0, col), QString::fromUtf8(kColumns[col].header));
            EXPECT_EQ(grid.GetColumnWidth(col), kColumns[col].width);
            EXPECT_EQ(grid.GetItemFormat(0, col), 37u);
        }
    }
}

// Switching a list to other columns keeps its rows: wider, narrower, same.
TEST(ListGrid, SetHeaderKeepsTheRowsBelow)
{
    const ListGridColumn two[] = {{"A", 10}, {"B", 20}};
    const ListGridColumn four[] = {{"A", 10}, {"B", 20}, {"C", 30}, {"D", 40}};
    struct Case {
        std::span<const ListGridColumn> columns;
        const char *texts;
    } cases[] = {
        {two, "A,B/x,1/y,2"},
        {four, "A,B,C,D/x,1,p,/y,2,q,"},
        {kColumns, "患者,日期,金额/x,1,p/y,2,q"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.texts);
        CGridCtrl grid;
        ListGrid::Setup(&grid, nullptr, kColumns);
        for (const QStringList &cells : {QStringList{"x", "1", "p"}, QStringList{"y", "2", "q"}}) {
            const int row = grid.InsertRow(cells[0]);
            grid.SetItemText(row, 1, cells[1]);
            grid.SetItemText(row, 2, cells[2]);
        }
        ListGrid::SetHeader(&grid, c.columns);
        EXPECT_EQ(ListGridRender(grid).toStdString(), c.texts);
        EXPECT_EQ(grid.GetFixedRowCount(), 1);
        EXPECT_EQ(grid.GetColumnWidth(int(c.columns.size()) - 1), c.columns.back().width);
    }
}
