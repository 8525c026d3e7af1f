// Grid operations against the texts and counts they must leave: inserting,
// deleting, fixed rows, merging, clearing, sorting with hidden data, and
// indices out of range.
#include "gridcellcheck.h"
#include "gridctrl.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A header row and three data rows: "H0,H1,H2/a,1,x/b,2,y/c,3,z".
void Fill(CGridCtrl &grid)
{
    // The shape has to exist before the headings are written, because SetItemText refuses a cell
    // outside the grid. SetFixedRowCount(1) supplies row 0 when there is none yet.
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    for (int c = 0; c < 3; ++c)
        grid.SetItemText(0, c, QStringLiteral("H%1").arg(c));
    const QStringList rows = {"a,1,x", "b,2,y", "c,3,z"};
    for (const QString &line : rows) {
        const QStringList cells = line.split(',');
        // Without a position InsertRow appends and returns the new index, here 1, 2 and 3. Its
        // text goes to column 0, so only columns 1 and 2 are left to fill.
        const int row = grid.InsertRow(cells[0]);
        grid.SetItemText(row, 1, cells[1]);
        grid.SetItemText(row, 2, cells[2]);
    }
}

// Flattens the grid to one string, commas between cells and slashes between rows, fixed rows
// included. Empty cells stay visible as bare separators: a cleared row of three is ",,", while a
// grid without rows gives "".
QString Render(const CGridCtrl &grid)
{
    QStringList rows;
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            cells << grid.GetItemText(r, c);
        rows << cells.join(',');
    }
    return rows.join('/');
}

// One row of the table: act runs on a freshly filled grid and may check return values itself,
// texts is what Render must then give, and fixedRows the fixed count that must remain.
struct OperationCase {
    const char *name;
    std::function<void(CGridCtrl &)> act;
    const char *texts;
    int fixedRows;
};

class GridOperations : public ::testing::TestWithParam<OperationCase>
{
};

TEST_P(GridOperations, LeaveExpectedTexts)
{
    CGridCtrl grid;
    Fill(grid);
    GetParam().act(grid);
    EXPECT_EQ(Render(grid).toStdString(), GetParam().texts);
    EXPECT_EQ(grid.GetFixedRowCount(), GetParam().fixedRows);
}

// Row indices count the header as 0, so the data rows are 1 to 3 and an append returns 4. The name
// "B2" reaches row 2, column 2, the cell holding "y", and not column 1. Asking for 6 fixed rows
// when there are 4 adds two empty ones.
const OperationCase kOperations[] = {
    {"InsertBefore", [](CGridCtrl &g) { EXPECT_EQ(g.InsertRow("n", 2), 2); },
     "H0,H1,H2/a,1,x/n,,/b,2,y/c,3,z", 1},
    {"InsertAppendsPastEnd", [](CGridCtrl &g) { EXPECT_EQ(g.InsertRow("n", 99), 4); },
     "H0,H1,H2/a,1,x/b,2,y/c,3,z/n,,", 1},
    {"DeleteRowShifts", [](CGridCtrl &g) { EXPECT_TRUE(g.DeleteRow(1)); },
     "H0,H1,H2/b,2,y/c,3,z", 1},
    {"DeleteRowOutOfRange",
     [](CGridCtrl &g) {
         // Valid rows are 0 to 3, so 4 is the first index past the end. Both refusals must leave
         // texts and fixed count as they were.
         EXPECT_FALSE(g.DeleteRow(4));
         EXPECT_FALSE(g.DeleteRow(-1));
     },
     "H0,H1,H2/a,1,x/b,2,y/c,3,z", 1},
    {"DeleteNonFixedKeepsHeader", [](CGridCtrl &g) { g.DeleteNonFixedRows(); }, "H0,H1,H2", 1},
    {"DeleteFixedRowLowersFixedCount", [](CGridCtrl &g) { g.DeleteRow(0); }, "a,1,x/b,2,y/c,3,z", 0},
    {"FixedCountBeyondRowsAddsRows", [](CGridCtrl &g) { g.SetFixedRowCount(6); },
     "H0,H1,H2/a,1,x/b,2,y/c,3,z/,,/,,", 6},
    {"ShrinkRowsLowersFixedCount",
     [](CGridCtrl &g) {
         // With two fixed rows, shrinking to one row must pull the fixed count down to 1 too, as
         // it cannot exceed the row count.
         g.SetFixedRowCount(2);
         g.SetRowCount(1);
     },
     "H0,H1,H2", 1},
    {"InsertColumnHeadingInRow0",
     [](CGridCtrl &g) { EXPECT_EQ(g.InsertColumn("N", 0x25, 1), 1); },
     "H0,N,H1,H2/a,,1,x/b,,2,y/c,,3,z", 1},
    {"DeleteColumnShifts", [](CGridCtrl &g) { g.DeleteColumn(0); }, "H1,H2/1,x/2,y/3,z", 1},
    {"SetItemTextOutOfRangeIgnored",
     [](CGridCtrl &g) {
         // One miss by row and one by column: 3 is the first column past 0 to 2.
         EXPECT_FALSE(g.SetItemText(9, 0, "q"));
         EXPECT_FALSE(g.SetItemText(1, 3, "q"));
     },
     "H0,H1,H2/a,1,x/b,2,y/c,3,z", 1},
    {"TextByCellName", [](CGridCtrl &g) { EXPECT_TRUE(g.SetItemText("B2", "bb")); },
     "H0,H1,H2/a,1,x/b,2,bb/c,3,z", 1},
    {"ClearKeepsShape", [](CGridCtrl &g) { g.Clear(); }, ",,/,,/,,/,,", 1},
    {"DeleteAllItems", [](CGridCtrl &g) { g.DeleteAllItems(); }, "", 0},
    {"SortDescendingByNumber", [](CGridCtrl &g) { g.SortTextItems(1, false); },
     "H0,H1,H2/c,3,z/b,2,y/a,1,x", 1},
};

// The name becomes part of the test's name, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GridOperations, ::testing::ValuesIn(kOperations),
                         [](const auto &info) { return info.param.name; });

TEST(GridCells, GettersOutsideAnswerEmpty)
{
    CGridCtrl grid;
    Fill(grid);
    EXPECT_EQ(grid.GetItemText(-1, 0), QString());
    EXPECT_EQ(grid.GetItemData(9, 9), 0);
    EXPECT_EQ(grid.GetCellName(4, 0), QString());
    EXPECT_EQ(grid.GetCell(4, 0), nullptr);
    EXPECT_EQ(grid.GetItemState(0, 3), 0u);
    EXPECT_EQ(grid.GetCellType(5, 5), QString());
    EXPECT_EQ(grid.GetRowHeight(40), 0);
    EXPECT_FALSE(grid.GetMergedRange(7, 0).IsValid());
    // The counterpart to the nullptr above: a cell inside the grid does exist.
    EXPECT_NE(grid.GetCell(1, 0), nullptr);
    EXPECT_EQ(grid.GetItemData(1, 1), 0) << "item data of a new cell is 0";
}

TEST(GridCells, SortKeepsHiddenDataWithItsRow)
{
    CGridCtrl grid;
    Fill(grid);
    // Every kind of hidden data carries the number of the row it starts in, e.g. 100, "id1",
    // "memo1" and "item1" for row 1, so a piece left behind by the sort shows up.
    for (int r = 1; r <= 3; ++r) {
        grid.SetItemData(r, 0, r * 100);
        grid.SetCellName(r, 0, QStringLiteral("id%1").arg(r));
        grid.SetCellMemo(r, 1, QStringLiteral("memo%1").arg(r));
        grid.SetItemMemo(r, 2, QStringLiteral("item%1").arg(r));
    }
    // Row 2 is the middle of the three data rows and keeps its place when they are reversed, so
    // the checks at the end look for the ticked cell there again.
    grid.SetCellType<CGridCellCheck>(2, 0)->SetCheck(true);
    grid.SortTextItems(2, false); // z, y, x
    EXPECT_EQ(Render(grid), "H0,H1,H2/c,3,z/b,2,y/a,1,x");
    // Indexed by the new row less one, this gives the row's place before the sort: row 1 now holds
    // what was row 3.
    const int expected[] = {3, 2, 1};
    for (int r = 1; r <= 3; ++r) {
        const int was = expected[r - 1];
        EXPECT_EQ(grid.GetItemData(r, 0), was * 100);
        EXPECT_EQ(grid.GetCellName(r, 0), QStringLiteral("id%1").arg(was));
        EXPECT_EQ(grid.GetCellMemo(r, 1), QStringLiteral("memo%1").arg(was));
        EXPECT_EQ(grid.GetItemMemo(r, 2), QStringLiteral("item%1").arg(was));
    }
    EXPECT_EQ(grid.GetCellType(2, 0), "CGridCellCheck");
    EXPECT_TRUE(grid.GetCellAs<CGridCellCheck>(2, 0)->GetCheck());
}

TEST(GridCells, SortOrdersNumbersByValueAndTextsAfterThem)
{
    // One empty fixed row and one column. The fixed row takes no part in the sort and accounts for
    // the empty text before the first slash. Compared as texts, "10" would come before "9".
    CGridCtrl grid(1, 1, 1, 0);
    for (const char *text : {"10", "9", "b", "-1.5", "a"})
        grid.InsertRow(text);
    grid.SortTextItems(0, true);
    EXPECT_EQ(Render(grid), "/-1.5/9/10/a/b");
}

TEST(GridCells, MergedBlockFollowsInsertsAndDeletes)
{
    CGridCtrl grid;
    Fill(grid);
    // The last two arguments are extra rows and columns, not an end cell: 2 more rows from row 2
    // would reach row 4, and the last one is 3.
    EXPECT_FALSE(grid.SetCellCombine(2, 1, 2, 0)) << "block would end below the grid";
    ASSERT_TRUE(grid.SetCellCombine(1, 0, 1, 1));
    grid.InsertRow("n", 2); // inside the block: it grows
    // Asked through the block's last cell; a covered cell answers with the whole range, not only
    // the top left one.
    CCellRange range = grid.GetMergedRange(3, 1);
    EXPECT_EQ(range.minRow, 1);
    EXPECT_EQ(range.maxRow, 3);
    grid.InsertRow("m", 1); // above it: it moves
    range = grid.GetMergedRange(2, 0);
    EXPECT_EQ(range.minRow, 2);
    EXPECT_EQ(range.maxRow, 4);
    // The block covers rows 2 to 4. After the first delete the old row 4 has become row 3, so the
    // same index removes it too, leaving row 2 alone. Two columns still make it a block.
    grid.DeleteRow(3);
    grid.DeleteRow(3);
    range = grid.GetMergedRange(2, 1);
    EXPECT_EQ(range.minRow, 2);
    EXPECT_EQ(range.maxRow, 2);
    EXPECT_EQ(range.maxCol, 1);
    grid.DeleteColumn(1);
    EXPECT_EQ(grid.GetMergedRanges().size(), 0u) << "a block shrunk to one cell is gone";
    ASSERT_TRUE(grid.SetCellCombine(0, 0, 0, 1));
    // Unmerging through the covered cell (0, 1) must dissolve the whole block that starts at (0,
    // 0).
    EXPECT_TRUE(grid.UnMergeCell(0, 1));
    EXPECT_TRUE(grid.GetMergedRanges().empty());
}

TEST(GridCells, ReadOnlyStateAndItemRecord)
{
    CGridCtrl grid;
    Fill(grid);
    grid.SetItemState(1, 1, GVIS_READONLY);
    EXPECT_TRUE(grid.GetItemState(1, 1) & GVIS_READONLY);
    EXPECT_TRUE(grid.GetCell(1, 1)->IsReadOnly());
    // Nothing here sets GVIS_FIXED; it follows from row 0 being a fixed row.
    EXPECT_TRUE(grid.GetItemState(0, 1) & GVIS_FIXED);

    GV_ITEM item;
    // The mask names the fields that SetItem takes from the record; row and col pick the cell and
    // have no flag of their own here.
    item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_BKCLR | GVIF_PARAM;
    item.row = 2;
    item.col = 2;
    item.strText = "set";
    item.nFormat = 0x25;
    item.crBkClr = QColor(1, 2, 3);
    item.lParam = 77;
    EXPECT_TRUE(grid.SetItem(&item));
    GV_ITEM back;
    // GetItem fills what the mask asks for, so the same mask is needed to get all four values
    // back.
    back.mask = item.mask;
    back.row = 2;
    back.col = 2;
    ASSERT_TRUE(grid.GetItem(&back));
    EXPECT_EQ(back.strText, "set");
    EXPECT_EQ(back.nFormat, 0x25u);
    EXPECT_EQ(back.crBkClr, QColor(1, 2, 3));
    EXPECT_EQ(back.lParam, 77);
    item.row = 9;
    EXPECT_FALSE(grid.SetItem(&item));
}

TEST(GridCells, CellTypeKeepsContent)
{
    CGridCtrl grid;
    Fill(grid);
    grid.SetCellName(1, 2, "keep");
    ASSERT_TRUE(grid.SetCellType(1, 2, "CGridCellCombo"));
    EXPECT_EQ(grid.GetCellType(1, 2), "CGridCellCombo");
    EXPECT_EQ(grid.GetItemText(1, 2), "x");
    EXPECT_EQ(grid.GetCellName(1, 2), "keep");
    // An unknown class name is refused.
    EXPECT_FALSE(grid.SetCellType(1, 2, "CNoSuchCell"));
    EXPECT_EQ(grid.GetCellType(2, 2), "CGridCell");
}

TEST(GridSizes, MetricUnitsAndHiddenSizes)
{
    CGridCtrl grid;
    Fill(grid);
    // In this mode a unit is a tenth of a millimetre, so 254 units are 25.4 mm and must come to as
    // many pixels as the screen has to the inch. Reading back passes through whole pixels, about
    // 2.6 units each at 96 dpi, hence the tolerance.
    grid.SetMapMode(MM_LOMETRIC);
    grid.SetColumnWidth(1, 254); // one inch
    EXPECT_EQ(grid.ColumnPixels(1), grid.logicalDpiX());
    EXPECT_NEAR(grid.GetColumnWidth(1), 254, 2);
    // Back to pixels, so that the heights below are plain pixel counts.
    grid.SetMapMode(MM_TEXT);
    // Zero is a valid height and hides the row; a negative one is refused.
    grid.SetRowHeight(2, 0);
    EXPECT_EQ(grid.GetRowHeight(2), 0);
    EXPECT_FALSE(grid.SetRowHeight(2, -1));
    grid.SetDefCellHeight(30);
    EXPECT_EQ(grid.GetRowHeight(1), 30);
    EXPECT_EQ(grid.GetRowHeight(2), 0) << "a hidden row stays hidden";
}

} // namespace
