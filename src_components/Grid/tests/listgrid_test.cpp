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

// A list narrower than its window: a cut column is reported while room is
// left at the right, and widened into that room as far as it goes; a list
// whose columns fill it reports nothing.
TEST(ListGrid, CutColumnsWidenIntoTheRoomBesideThem)
{
    CGridCtrl grid(1, 3, 1, 0);
    ListGrid::Setup(&grid, nullptr, kColumns);
    const int row = grid.InsertRow(QString());
    grid.SetItemText(row, 0, QStringLiteral("欧阳娜娜欧阳娜娜欧阳娜娜"));
    grid.SetItemText(row, 2, QStringLiteral("12.00"));
    const struct {
        int width;
        QStringList cut;
        bool widened;
    } cases[] = {
        {800, {QStringLiteral("患者")}, true},
        {200, {}, false},   // the columns fill the grid: nothing to widen into
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        grid.SetColumnWidth(0, 80);
        grid.resize(c.width, 200);
        EXPECT_EQ(grid.CutColumns(), c.cut);
        grid.WidenCutColumns();
        EXPECT_EQ(grid.GetColumnWidth(0) > 80, c.widened);
        EXPECT_TRUE(grid.CutColumns().isEmpty());
        EXPECT_EQ(grid.GetColumnWidth(2), 60);
    }
    grid.SetColumnWidth(0, 80);
    grid.SetWidenCutColumns();
    grid.show();
    grid.resize(900, 200);   // a shown list widens by itself as it is resized
    EXPECT_GT(grid.GetColumnWidth(0), 80);
}
