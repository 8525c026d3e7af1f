// The manager's formulas: a table of formulas against the results they
// write (the commission sheet's default formulas on the template row and
// rewritten for another row among them), the faults that must leave an
// empty cell and a debug line, and the sheet functions around formulas.
#include "gridcelldatetime.h"
#include "gridcellname.h"
#include "gridctrl.h"
#include "gridmgr.h"
#include "trace.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Global because the sink is a plain function that cannot reach the fixture; SetUp empties it so
// that each test sees its own lines.
QStringList traced;

void Capture(const QString &line)
{
    traced << line;
}

// Columns A-I of rows 3 and 5: B achievement, C lab cost, D material cost,
// F salary, as the commission sheet fills them.
class Sheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.SetRowCount(8);
        grid.SetColumnCount(10);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        mgr.SetGridCtrl(&grid);
        grid.SetGridMgr(&mgr);
        for (int row : {3, 5}) {
            grid.SetItemText(row, 2, row == 3 ? "12000.00" : "40000.00"); // B
            grid.SetItemText(row, 3, "1000.00");                           // C
            grid.SetItemText(row, 4, "800.00");                            // D
            grid.SetItemText(row, 6, "3000.00");                           // F
        }
        traced.clear();
        SetTraceSink(Capture);
    }
    // Detaches Capture so that tests outside this fixture do not add to the list.
    void TearDown() override { SetTraceSink(nullptr); }

    CGridCtrl grid;
    CGridMgr mgr;
};

// An empty formula means the case reads the result of a default formula already set for that cell.
// An empty result means the formula must fail.
struct FormulaCase {
    const char *name;
    const char *cell;
    const char *formula;
    const char *result;
};

class Formulas : public Sheet, public ::testing::WithParamInterface<FormulaCase>
{
};

TEST_P(Formulas, WriteTheirResult)
{
    // The four default formulas of the template row, and of row 5.
    mgr.SetCellFormula2("E3", "D3*1.15");
    // A square bracket includes its bound, a round one excludes it, and a missing bound leaves the
    // band open. The first argument picks the rate, which is then applied to the whole value.
    mgr.SetCellFormula2("G3", "(B3-C3-E3)*RATE(B3-C3-E3,[,20000,0.2],(20000,,0.15])");
    mgr.SetCellFormula2("H3", "B3-C3-E3-F3-G3");
    mgr.SetCellFormula2("I3", "H3*0.15");
    mgr.SetCellFormula2("E5", "D5*1.15");
    mgr.SetCellFormula2("G5", "(B5-C5-E5)*RATE(B5-C5-E5,[,20000,0.2],(20000,,0.15])");
    mgr.SetCellFormula2("H5", "B5-C5-E5-F5-G5");
    mgr.SetCellFormula2("I5", "H5*0.15");
    const FormulaCase &c = GetParam();
    // The case's formula comes on top of the eight defaults, so each case also calculates the full
    // sheet. Setting must succeed even for faulty formulas, since their faults appear when they
    // are calculated.
    if (*c.formula) {
        ASSERT_TRUE(mgr.SetCellFormula2(c.cell, c.formula));
    }
    // Calculation starts after everything is set, because formulas build on each other: H3 needs
    // E3 and G3, and I3 needs H3.
    mgr.CalAllMath();
    EXPECT_EQ(grid.GetItemText(c.cell).toStdString(), c.result);
    // Faults, and the functions without a meaning, leave a debug line.
    const bool traces = *c.result == '\0' || QString(c.formula).startsWith("MMULT");
    // Checked both ways: a fault must be traced, and a case with a good result must trace nothing,
    // the default formulas included.
    EXPECT_EQ(!traced.isEmpty(), traces) << traced.join("\n").toStdString();
}

// Results are compared as text with two decimals. The cases with their own formula write to row 7,
// which the defaults do not use. Precedence works out as 2 + 9 / -2 = -2.50, and SUM(B3:B5) as
// 12000 + 0 + 40000 because B4 is empty. DIV by an empty cell gives 0.00, whereas the / operator
// with zero is a fault.
const FormulaCase kFormulas[] = {
    // Template row 3: B-C-E = 12000-1000-920 = 10080, below 20000: rate 0.2.
    {"DefaultE3", "E3", "", "920.00"},
    {"DefaultG3", "G3", "", "2016.00"},
    {"DefaultH3", "H3", "", "5064.00"},
    {"DefaultI3", "I3", "", "759.60"},
    // Row 5: B-C-E = 38080, above 20000: rate 0.15 on the whole value.
    {"RewrittenG5", "G5", "", "5712.00"},
    {"RewrittenH5", "H5", "", "29368.00"},
    {"RewrittenI5", "I5", "", "4405.20"},
    {"BandUpperIncluded", "A7", "RATE(20000,[,20000,0.2],(20000,,0.15])", "0.20"},
    {"BandLowerExcluded", "A7", "RATE(20000.01,[,20000,0.2],(20000,,0.15])", "0.15"},
    {"NoBandHolds", "A7", "RATE(5,[10,20,0.3])", "0.00"},
    {"SumOfRange", "B7", "SUM(B3:B5)", "52000.00"},
    {"SumOfTwoColumns", "B7", "sum(b3:c3, 1)", "13001.00"},
    {"Precedence", "B7", "2+3*(4-1)/-2", "-2.50"},
    {"SubAndDiv", "B7", "SUB(B3,C3)+DIV(10,4)", "11002.50"},
    {"DivByZeroIsZero", "B7", "DIV(B3,B6)", "0.00"},
    {"EmptyCellIsZero", "B7", "B6+1", "1.00"},
    {"MmultGivesZero", "B7", "MMULT(B3,C3)", "0.00"},
    {"SyntaxError", "B7", "D3*", ""},
    {"UnbalancedParenthesis", "B7", "(D3*2", ""},
    {"UnknownName", "B7", "AB+1", ""},
    {"UnknownFunction", "B7", "FOO(1)", ""},
    {"CellOutsideGrid", "B7", "Z99", ""},
    {"DivisionByZero", "B7", "B3/0", ""},
    {"SelfReference", "B7", "B7+1", ""},
};

// The name field becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, Formulas, ::testing::ValuesIn(kFormulas),
                         [](const auto &info) { return info.param.name; });

TEST_F(Sheet, CircularReferenceEmptiesEveryCellOnTheLoop)
{
    mgr.SetCellFormula2("B7", "C7+1");
    mgr.SetCellFormula2("C7", "B7*2");
    // D7 is not on the loop, so it must still get its value, 12000 + 1, in the same calculation.
    mgr.SetCellFormula2("D7", "B3+1");
    mgr.CalAllMath();
    EXPECT_EQ(grid.GetItemText("B7"), QString());
    EXPECT_EQ(grid.GetItemText("C7"), QString());
    EXPECT_EQ(grid.GetItemText("D7"), "12001.00");
    EXPECT_FALSE(traced.isEmpty());
}

TEST_F(Sheet, LongChainsEndWithoutCrash)
{
    // A running balance down 3000 rows is computed row by row; the same
    // chain pointing downwards is too deep and fails at its top.
    CGridCtrl sheet(3002, 3, 1, 1);
    CGridMgr manager;
    manager.SetGridCtrl(&sheet);
    // The two chains start at opposite ends. Column A starts with 1 in row 1, so row r holds r and
    // row 3001 ends at 3001.00. Column B starts with 1 in row 3001, so B1 depends on 3000 cells
    // below it.
    sheet.SetItemText(1, 1, "1");
    sheet.SetItemText(3001, 2, "1");
    for (int r = 2; r <= 3001; ++r)
        manager.SetCellFormula2(r, 1, QStringLiteral("A%1+1").arg(r - 1));
    for (int r = 1; r <= 3000; ++r)
        manager.SetCellFormula2(r, 2, QStringLiteral("B%1+1").arg(r + 1));
    manager.CalAllMath();
    EXPECT_EQ(sheet.GetItemText(3001, 1), "3001.00");
    EXPECT_EQ(sheet.GetItemText(1, 2), QString());
    // Near its start the downward chain is short, so B3000 is still 1 + 1; the depth fault leaves
    // the lower cells calculated.
    EXPECT_EQ(sheet.GetItemText(3000, 2), "2.00");
    EXPECT_FALSE(traced.isEmpty());
    traced.clear();
    // Deep nesting inside one formula must also end in an empty cell and not in a crash, although
    // the expression itself is just 1.
    manager.SetCellFormula2(1, 1, QString(5000, '(') + "1" + QString(5000, ')'));
    manager.CalAllMath();
    EXPECT_EQ(sheet.GetItemText(1, 1), QString());
    EXPECT_FALSE(traced.isEmpty());
}

TEST_F(Sheet, FormulaCellsAndRemoval)
{
    EXPECT_EQ(mgr.GetCellFormula("E3"), QString());
    mgr.SetCellFormula2(3, 5, "D3*1.15");
    // Setting a formula changes the cell's type. The formula is then found by name or by row and
    // column, as E3 is (3, 5).
    EXPECT_EQ(grid.GetCellType(3, 5), "CGridCellStat");
    EXPECT_EQ(mgr.GetCellFormula("E3"), "D3*1.15");
    EXPECT_TRUE(mgr.DeleteFormula("E3"));
    EXPECT_EQ(mgr.GetCellFormula(3, 5), QString());
    EXPECT_FALSE(mgr.DeleteFormula(3, 4)) << "no formula there";
    // A target outside the eight rows is refused at once, unlike a formula that merely refers to
    // such a cell, which is accepted and fails when calculated.
    EXPECT_FALSE(mgr.SetCellFormula2("E99", "1"));
}

TEST_F(Sheet, FormulasMoveWithTheirRows)
{
    // Inserting at row 3 pushes the formula from E3 to E4 with its text unchanged, so D3 now names
    // a cell of the inserted row. Deleting row 4 then removes the formula with its row.
    mgr.SetCellFormula2("E3", "D3*2");
    EXPECT_EQ(mgr.AddRow(3), 3);
    EXPECT_EQ(mgr.GetCellFormula("E4"), "D3*2") << "references are not rewritten";
    EXPECT_EQ(mgr.GetCellFormula("E3"), QString());
    EXPECT_TRUE(mgr.DeleteRow(4));
    EXPECT_EQ(mgr.GetCellFormula("E4"), QString());
}

TEST_F(Sheet, AddedRowsTakeTheLookOfTheirNeighbour)
{
    grid.SetCellType<CGridCellDateTime>(5, 1);
    grid.SetItemBkColour(5, 5, QColor(0, 204, 255));
    grid.SetItemState(5, 2, GVIS_READONLY);
    // Row 5 has to be the last one so that the appended row takes its look. The higher row goes
    // first, because deleting row 6 would move row 7 up to 6.
    grid.DeleteRow(7);
    grid.DeleteRow(6);
    const int appended = mgr.AddRow();
    EXPECT_EQ(appended, 6);
    EXPECT_EQ(grid.GetCellType(6, 1), "CGridCellDateTime");
    EXPECT_EQ(grid.GetItemBkColour(6, 5), QColor(0, 204, 255));
    EXPECT_EQ(grid.GetItemText(6, 2), QString()) << "content is not copied";
    // Type and background colour are taken over, but the read-only state is not.
    EXPECT_FALSE(grid.GetItemState(6, 2) & GVIS_READONLY);
    // The old row 5 moves down to 6, and the new row takes its date type from there.
    const int inserted = mgr.AddRow(5);
    EXPECT_EQ(inserted, 5);
    EXPECT_EQ(grid.GetCellType(5, 1), "CGridCellDateTime") << "look of the row pushed down";
}

TEST_F(Sheet, RowNumbersAndCellNames)
{
    mgr.UpdateRowIndex();
    mgr.SetAllCellName();
    EXPECT_EQ(grid.GetItemText(3, 0), "3");
    EXPECT_EQ(grid.GetItemText(0, 0), QString()) << "fixed rows keep their text";
    // Names match the addresses formulas use: column 5 of row 3 is E3.
    EXPECT_EQ(grid.GetCellName(3, 5), "E3");
    EXPECT_EQ(grid.GetCellName(7, 9), "I7");
    int row = 0, col = 0;
    EXPECT_TRUE(GridCellName::Parse("aa12", row, col));
    // Letters count in base 26 with A as 1, in either case: "aa" is 1 * 26 + 1 = 27, and column 99
    // is 3 * 26 + 21, which gives "CU".
    EXPECT_EQ(col, 27);
    EXPECT_EQ(row, 12);
    EXPECT_EQ(GridCellName::ColumnLetters(99), "CU");
    // A name needs letters followed by digits and nothing more, so a missing column or a trailing
    // letter fails.
    EXPECT_FALSE(GridCellName::Parse("12", row, col));
    EXPECT_FALSE(GridCellName::Parse("A1B", row, col));
    // Leading blanks and the sign are accepted and reading stops at the first character that does
    // not fit; text without a number counts as 0.
    EXPECT_DOUBLE_EQ(GridCellName::LeadingNumber(" -12.5abc"), -12.5);
    EXPECT_DOUBLE_EQ(GridCellName::LeadingNumber("abc"), 0);
}

} // namespace
