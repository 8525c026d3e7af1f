// Print formats: a style file read and written again unchanged, and a
// layout filled from a print data file (tables that grow, blanks, names the
// layout does not have).
#include "gridcell.h"
#include "gridctrl.h"
#include "gridmgr.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Rows 2 to 4 form the region 明细 and repeat the names F1 and F2, so a name there means one cell
// per table row. Name and Total lie outside the region and are single places. The tests below rely
// on these row numbers and on the count of six rows.
const char kStyle[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GridFormat version="1">
  <Styles><Print><Margin Left="2000" Top="1500"/></Print></Styles>
  <Columns><Column width="400"/><Column width="600"/></Columns>
  <Rows><Row height="100"/><Row height="80"/><Row height="80"/><Row height="80"/><Row height="80"/><Row height="80"/></Rows>
  <Cells>
    <Cell row="0" col="0" rowspan="1" colspan="2" text="示例单" align="37" font="WenQuanYi Micro Hei" size="14" bold="1"/>
    <Cell row="1" col="0" name="Name" text="张三" border="B"/>
    <Cell row="2" col="0" name="F1" border="LTRB"/>
    <Cell row="2" col="1" name="F2" align="38" border="LR" bg="#eeeeee"/>
    <Cell row="3" col="0" name="F1" border="LTRB"/>
    <Cell row="3" col="1" name="F2" border="LR"/>
    <Cell row="4" col="0" name="F1" border="LTRB"/>
    <Cell row="4" col="1" name="F2" border="LR"/>
    <Cell row="5" col="0" text="合计"/>
    <Cell row="5" col="1" name="Total" type="CGridCellCheck"/>
  </Cells>
  <Regions><Region id="明细" first="2" last="4"/></Regions>
</GridFormat>
)";

// This format's Project lists Name and the report 明细 but leaves out Total, although the layout has
// a cell of that name. The tests of the flag passed to Fill depend on that difference.
const char kControl[] = R"(<?xml version="1.0"?>
<Formats name="示例单">
  <Format id="A" gmlfile="a"><Project id="A"><Name Left="1" Top="2"/><Report id="明细"/></Project></Format>
</Formats>
)";

// Opening for writing empties an existing file of the same name, so one test can call this
// repeatedly for the same path.
QString Write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromUtf8(name)));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

// A file that cannot be opened reads as empty bytes, which is why the tests assert that a file was
// written before they compare its contents.
QByteArray Read(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class GridFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Grid and manager are linked in both directions before the layout is read. If the read
        // fails, the fatal assertion keeps the test body from running on an empty grid.
        mgr.SetGridCtrl(&grid);
        grid.SetGridMgr(&mgr);
        mgr.SetGridStyle(1);
        style = Write(dir, "style", kStyle);
        control = Write(dir, "control.xml", kControl);
        ASSERT_TRUE(mgr.ParaseXMLTplFile(style, 0));
    }

    // Wraps the fragment in the root and Project elements and fills format A from it. Each call
    // overwrites data.xml but works on the same grid, so a second call in a test meets what the
    // first one left.
    bool Fill(const QByteArray &project, int flag = 1)
    {
        const QString data = Write(dir, "data.xml", "<?xml version=\"1.0\"?><root><Project>" + project + "</Project></root>");
        return mgr.ParaseXMLFile(control, data, "A", flag);
    }

    // Members are destroyed in reverse order: the manager goes before the grid it was given, and
    // the directory with its files goes last.
    QTemporaryDir dir;
    CGridCtrl grid;
    CGridMgr mgr;
    QString style;
    QString control;
};

TEST_F(GridFormatTest, LayoutReadsAsWrittenAndWritesTheSame)
{
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetGridLines(), GVL_NONE) << "paper shows only cell borders";
    // Cell (0, 1) is covered by the title, which spans both columns from (0, 0), so its merged
    // range starts at column 0.
    EXPECT_EQ(grid.GetMergedRange(0, 1).minCol, 0);
    EXPECT_EQ(grid.GetCell(2, 1)->GetBorders(), GridBorder::Left | GridBorder::Right);
    EXPECT_EQ(grid.GetCell(1, 0)->GetBorders(), GridBorder::Bottom);
    EXPECT_TRUE(grid.GetItemFont(0, 0).bold());
    EXPECT_EQ(grid.GetCellType(5, 1), "CGridCellCheck");
    ASSERT_EQ(mgr.GetRegions().size(), 1u);

    const QString first = dir.filePath("first");
    const QString second = dir.filePath("second");
    // The layout goes out, into a second grid and out again, and the two written files must match
    // byte for byte. Anything lost in reading or writing back shows as a difference; the checks
    // above cover the first read of kStyle.
    ASSERT_TRUE(mgr.OutXMLModeFile(first));
    CGridCtrl again;
    CGridMgr againMgr;
    againMgr.SetGridCtrl(&again);
    ASSERT_TRUE(againMgr.ParaseXMLTplFile(first, 1));
    EXPECT_EQ(again.GetGridLines(), GVL_BOTH) << "the designer edits with guides";
    ASSERT_TRUE(againMgr.OutXMLModeFile(second));
    EXPECT_EQ(Read(first), Read(second));
}

TEST_F(GridFormatTest, WritingKeepsThePrintElementOfTheFileReplaced)
{
    // These margins differ from the 2000 and 1500 of the loaded style, so finding them afterwards
    // shows they came from the replaced file, while the region comes from the layout in memory.
    const QString target = Write(dir, "target", "<GridFormat><Styles><Print><Margin Left=\"1234\" Top=\"567\"/></Print></Styles></GridFormat>");
    ASSERT_TRUE(mgr.OutXMLModeFile(target));
    const QByteArray written = Read(target);
    EXPECT_TRUE(written.contains("<Margin Left=\"1234\" Top=\"567\" />")) << written.constData();
    EXPECT_TRUE(written.contains("<Region id=\"明细\" first=\"2\" last=\"4\" />"));
}

TEST_F(GridFormatTest, LongerTableInsertsRowsWithTheRegionsLook)
{
    // Five records meet a region of three rows, so two rows are inserted: the count goes from 6 to
    // 8, the region's last row from 4 to 6 and the 合计 row from 5 to 7.
    QByteArray rows;
    // Rows follow the document, whatever their alias says.
    for (int i = 0; i < 5; ++i)
        rows += QStringLiteral("<Rs alias=\"%1\"><F1>项目%2</F1><F2>%2.00</F2></Rs>").arg(9 - i).arg(i).toUtf8();
    ASSERT_TRUE(Fill("<Report id=\"明细\"><Record>" + rows + "</Record></Report>"));
    ASSERT_EQ(grid.GetRowCount(), 8);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid.GetItemText(2 + i, 0), QStringLiteral("项目%1").arg(i));
        EXPECT_EQ(grid.GetCellName(2 + i, 1), "F2");
        EXPECT_EQ(grid.GetCell(2 + i, 0)->GetBorders(), GridBorder::All);
        EXPECT_EQ(grid.GetRowHeight(2 + i), grid.GetRowHeight(4));
    }
    EXPECT_EQ(grid.GetItemText(7, 0), "合计") << "the rows below move down";
    EXPECT_EQ(mgr.GetRegions().front().last, 6);
}

TEST_F(GridFormatTest, EmptyUnfilledAndUnknownPrintBlankOrAreIgnored)
{
    // Each stray name misses in its own way: Foo and F7 have no cell, 其他 is no region, and Total
    // has a cell but is not listed in the control file.
    ASSERT_TRUE(Fill("<Foo>x</Foo><Total>9</Total><Report id=\"其他\"><Record><Rs><F1>y</F1></Rs></Record></Report>"
                     "<Report id=\"明细\"><Record><Rs><F1 empty=\"TRUE\">0.00</F1><F2>1.00</F2><F7>z</F7></Rs></Record></Report>"));
    EXPECT_EQ(grid.GetItemText(1, 0), "") << "a named place without data prints blank";
    EXPECT_EQ(grid.GetItemText(2, 0), "") << "empty=TRUE";
    EXPECT_EQ(grid.GetItemText(2, 1), "1.00");
    // One record fills row 2 only; the region's other rows stay as blank lines, and the row count
    // below stays at 6.
    EXPECT_EQ(grid.GetItemText(3, 0), "");
    EXPECT_EQ(grid.GetItemText(5, 1), "") << "Total is not listed in the format's Project";
    EXPECT_EQ(grid.GetItemText(0, 0), "示例单");
    EXPECT_EQ(grid.GetRowCount(), 6);

    ASSERT_TRUE(Fill("<Total>9</Total><Name>李四</Name>", 0));
    EXPECT_EQ(grid.GetItemText(5, 1), "9") << "flag 0 places every field";
    EXPECT_EQ(grid.GetItemText(1, 0), "李四");
}

TEST_F(GridFormatTest, DataLineValidSkipsEmptyTableRows)
{
    mgr.EnableDataLineValid(true);
    // The first record has one field marked empty and one without text, so it takes up no row and
    // "b" lands in row 2, the region's first.
    ASSERT_TRUE(Fill("<Report id=\"明细\"><Record><Rs><F1 empty=\"TRUE\">a</F1><F2/></Rs><Rs><F1>b</F1></Rs></Record></Report>"));
    EXPECT_EQ(grid.GetItemText(2, 0), "b");
}

TEST_F(GridFormatTest, MissingFilesFailAndLeaveTheLayout)
{
    EXPECT_FALSE(mgr.ParaseXMLTplFile(dir.filePath("none"), 0));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_FALSE(mgr.ParaseXMLFile(control, dir.filePath("none.xml"), "A", 1));
    // This time the data file exists, so what fails is the request for format B, which the control
    // file does not list.
    Write(dir, "data.xml", "<root><Project/></root>");
    EXPECT_FALSE(mgr.ParaseXMLFile(control, dir.filePath("data.xml"), "B", 1)) << "no such format";
}

} // namespace
