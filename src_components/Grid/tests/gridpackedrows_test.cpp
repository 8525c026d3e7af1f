// Packed rows against the same rows written cell by cell: every getter, the
// operations that move or change cells, and rows too large to pack must
// answer alike.
#include "gridcellcheck.h"
#include "gridcellteech.h"
#include "gridctrl.h"
#include "gridrowlook.h"

#include <QColor>
#include <QStringList>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

const QColor kPackedBlue(183, 222, 232);
const QColor kPackedRed(255, 0, 0);

// Column 1 blue, column 2 tooth positions named by the cell, column 3 a check box.
struct PackedLine {
    // Both lists need one entry per column, four in each: the fill code indexes them by column 0
    // to 3 without looking at their length.
    QStringList texts, names;
    bool red;
};
const PackedLine kPackedLines[] = {
    {{"1", "张三", "", "x"}, {"", "P1", "18", ""}, false},
    {{"2", "b", "", ""}, {"", "", "", ""}, true},
    {{"3", "10", "牙", "y"}, {"", "P3", "", ""}, false},
    {{"4", "", "", ""}, {"", "", "11,12", ""}, false},
};

// Builds the formatting that several rows can share: column types, the blue of column 1 and, when
// asked, red text. It must describe the same formatting that FillCellByCell sets cell by cell, so
// a change here needs its counterpart there.
std::shared_ptr<CGridRowLook> PackedLook(bool red)
{
    auto look = std::make_shared<CGridRowLook>();
    look->Cell(1).SetBackClr(kPackedBlue);
    look->SetType<CGridCellTeech>(2);
    look->SetType<CGridCellCheck>(3);
    if (red)
        for (int c = 0; c < 4; ++c)
            look->Cell(c).SetTextClr(kPackedRed);
    return look;
}

// Both grids get their shape here, so that they can differ only in how the data rows were written.
// Four lines give 1 + 4 = 5 rows: the header in row 0 and the lines in rows 1 to 4.
void ShapePackedGrid(CGridCtrl &grid)
{
    grid.SetColumnCount(4);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, QStringLiteral("No."));
    grid.SetRowCount(1 + int(std::size(kPackedLines)));
}

void FillPacked(CGridCtrl &grid)
{
    ShapePackedGrid(grid);
    // Two looks serve four rows: the three lines that are not red hand over the same object, so an
    // operation that changes one row must not show in the others through the look they share.
    const auto plain = PackedLook(false);
    const auto red = PackedLook(true);
    int row = 1;
    for (const PackedLine &line : kPackedLines)
        EXPECT_TRUE(grid.SetPackedRow(row++, line.texts, line.names, line.red ? red : plain));
}

void FillCellByCell(CGridCtrl &grid)
{
    ShapePackedGrid(grid);
    int row = 1;
    for (const PackedLine &line : kPackedLines) {
        grid.SetCellType<CGridCellTeech>(row, 2);
        grid.SetCellType<CGridCellCheck>(row, 3);
        grid.SetItemBkColour(row, 1, kPackedBlue);
        for (int c = 0; c < 4; ++c) {
            // Empty texts and names are left unwritten here, while the packed row carries them as
            // empty strings. The comparison therefore also checks that an empty packed entry reads
            // like a cell that was never given one.
            if (!line.texts[c].isEmpty())
                grid.SetItemText(row, c, line.texts[c]);
            if (!line.names[c].isEmpty())
                grid.SetCellName(row, c, line.names[c]);
            if (line.red)
                grid.SetItemFgColour(row, c, kPackedRed);
        }
        ++row;
    }
}

// Flattens the whole grid, header included, into one string with six fields per cell. For row 1,
// column 1 as filled, it begins "张三|P1|#b7dee8|". A position without a cell object gives an empty
// last field, so the packed and the written grid must agree on the shown text there too.
QString RenderPacked(const CGridCtrl &grid)
{
    QStringList cells;
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            const CGridCell *cell = grid.GetCell(r, c);
            cells << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(grid.GetItemText(r, c), grid.GetCellName(r, c), grid.GetItemBkColour(r, c).name(),
                              grid.GetItemFgColour(r, c).name(), grid.GetCellType(r, c),
                              cell ? cell->GetShownText() : QString());
        }
    return cells.join('/');
}

struct PackedCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest requires.
    const char *name;
    std::function<void(CGridCtrl &)> act;
};

class PackedRows : public ::testing::TestWithParam<PackedCase>
{
};

TEST_P(PackedRows, AnswerAsRowsWrittenCellByCell)
{
    CGridCtrl packed, written;
    FillPacked(packed);
    FillCellByCell(written);
    GetParam().act(packed);
    GetParam().act(written);
    EXPECT_EQ(RenderPacked(packed).toStdString(), RenderPacked(written).toStdString());
}

const PackedCase kPackedCases[] = {
    {"AsFilled", [](CGridCtrl &) {}},
    {"SortByText", [](CGridCtrl &g) { g.SortTextItems(1, true); }},
    {"SortByToothDescending", [](CGridCtrl &g) { g.SortTextItems(2, false); }},
    {"InsertColumn", [](CGridCtrl &g) { g.InsertColumn(QStringLiteral("n"), GridFormat::FixedDefault, 1); }},
    {"DeleteColumn", [](CGridCtrl &g) { g.DeleteColumn(1); }},
    {"DeleteAndInsertRows",
     [](CGridCtrl &g) {
         g.DeleteRow(2);
         g.InsertRow(QStringLiteral("n"), 2);
     }},
    {"WriteOneCellKeepsTheOthers", [](CGridCtrl &g) { g.SetItemText(3, 1, QStringLiteral("changed")); }},
    {"CellTypeKeepsContent", [](CGridCtrl &g) { g.SetCellType<CGridCellCheck>(1, 1); }},
    {"ClearEmptiesEveryCell", [](CGridCtrl &g) { g.Clear(); }},
    {"FewerColumns", [](CGridCtrl &g) { g.SetColumnCount(2); }},
};

INSTANTIATE_TEST_SUITE_P(Grid, PackedRows, ::testing::ValuesIn(kPackedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A row beyond what one packed buffer holds is written as cells.
TEST(PackedRowsLimits, LargeRowAndColumnsBeyondTheGrid)
{
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(3);
    const QString large(70000, QLatin1Char('a'));
    EXPECT_TRUE(grid.SetPackedRow(1, {QStringLiteral("1"), large}, {}, nullptr));
    // Three texts for two columns: the row is accepted and the third text dropped. The lists may
    // differ in length, as the names here stop at column 1.
    EXPECT_TRUE(grid.SetPackedRow(2, {QStringLiteral("2"), QStringLiteral("b"), QStringLiteral("beyond")},
                                  {QString(), QStringLiteral("n")}, nullptr));
    // Three rows mean indexes 0 to 2, so row 3 is refused rather than added.
    EXPECT_FALSE(grid.SetPackedRow(3, {QStringLiteral("3")}, {}, nullptr));
    EXPECT_EQ(grid.GetItemText(1, 1), large);
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("b"));
    EXPECT_EQ(grid.GetCellName(2, 1), QStringLiteral("n"));
    EXPECT_EQ(grid.RowTexts(2), QStringList({QStringLiteral("2"), QStringLiteral("b")}));
}

} // namespace
