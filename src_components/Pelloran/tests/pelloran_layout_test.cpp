// Layout files: attributes applied in order, table cells, colours and fill,
// the kinds of glyph, encodings, and writing a page that reads back alike.
#include "pellorantest.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

// Feeds small layouts to a Block and checks the glyphs it builds, then saves a whole page and
// compares it with its reloaded copy. The fixture keeps a temporary directory, a block and a
// record set for each test; Read writes the given elements to a file and loads them into the
// block. Its destructor empties the block, which also happens when an ASSERT leaves a test early.
struct LayoutFixture : ::testing::Test
{
    QTemporaryDir dir;
    Block block;
    CRecord rows;

    // Reads the "body" section of a layout holding just these elements.
    void Read(const QString &elements)
    {
        const QString file = WriteLayout(dir, "l.xml", "<page/><body>" + elements + "</body>");
        block.LoadXmlFile(file, "body", 0, &rows, 0);
    }
    StaticGlyph *Text(int i) { return dynamic_cast<StaticGlyph *>(block.At(i)); }
    ~LayoutFixture() override { block.Delete(); }
};

TEST_F(LayoutFixture, LaterAttributeWinsBetweenTextAndData)
{
    // Stored as "Name" but asked for as "name" in the layout, so the lookup has to ignore case.
    rows.SetRecord(0, "Name", "张三");
    // The first two elements hold the same attributes in opposite order, so only the order can
    // make their texts differ. The third names a field the record does not have and ends up empty.
    Read(R"(<staticglyph text="fixed" data="name"/><staticglyph data="name" text="fixed"/>
            <staticglyph data="missing"/>)");
    ASSERT_EQ(block.Size(), 3);
    EXPECT_EQ(Text(0)->GetString(), "张三");
    EXPECT_EQ(Text(1)->GetString(), "fixed");
    EXPECT_EQ(Text(2)->GetString(), "");
    EXPECT_EQ(*block.At(2)->GetRect(), CRect());   // no coordinates: 0, 0, 0, 0
}

TEST_F(LayoutFixture, TableInPlacesIntoCellsOrIsIgnored)
{
    // No sizes are given, so each of the 2 x 2 cells is 50 x 50 and cell 2,1 has the edges 0, 50,
    // 50, 100. The span runs from cell 1,1 to cell 2,2 and so covers the whole table.
    Read(R"(<tableglyph id="t" left="0" top="0" right="100" bottom="100" row="2" col="2" border="1"/>
            <rectglyph id="a" table-in="t:2,1"/>
            <rectglyph id="span" table-in="t:1,1:2,2"/>
            <rectglyph id="unknown" table-in="x:1,1" left="1" top="2" right="3" bottom="4"/>
            <rectglyph id="notable" table-in="a:1,1" left="1" top="2" right="3" bottom="4"/>
            <rectglyph id="outside" table-in="t:3,1" left="1" top="2" right="3" bottom="4"/>
            <rectglyph id="later" table-in="t:1,1" left="5" top="6" right="7" bottom="8"/>)");
    EXPECT_EQ(*block.At("a")->GetRect(), CRect(0, 50, 50, 100));
    EXPECT_EQ(block.At("a")->GetTableIn(), "t:2,1");
    EXPECT_EQ(*block.At("span")->GetRect(), CRect(0, 0, 100, 100));
    // Three ways to miss: no glyph has the id "x", "a" is a rectangle and no table, and row 3 is
    // outside a table of 2 rows. In each case the glyph keeps its own coordinates and reports no
    // table.
    for (const char *id : {"unknown", "notable", "outside"}) {
        EXPECT_EQ(*block.At(id)->GetRect(), CRect(1, 2, 3, 4)) << id;
        EXPECT_EQ(block.At(id)->GetTableIn(), "") << id;
    }
    // Coordinates after "table-in" win; the glyph still counts as in the table.
    EXPECT_EQ(*block.At("later")->GetRect(), CRect(5, 6, 7, 8));
}

TEST_F(LayoutFixture, ColoursFillAndKinds)
{
    // Seven elements and a stray text; the first five are kinds that become glyphs, one of them
    // written in mixed case.
    Read(R"(<rectglyph id="tinted" clrbk-r="255" clrbk-g="255" clrbk-b="254" clrbk-fill="0"/>
            <rectglyph id="white" clrbk-fill="1"/>
            <rectglyph id="plain" border="0" border-top="1" border-right="1" clr-r="1" clr-g="2" clr-b="3"/>
            <lineglyph id="line" border="1" line-way="1"/>
            <StaticGlyph id="upper" font-bold="2" x-align="1"/>
            <teechglyph id="skipped"/><other/>text)");
    // One channel at 254 makes the colour just short of white, and the fill is expected to be on
    // although clrbk-fill is 0.
    EXPECT_EQ(block.At("tinted")->GetBackClrFill(), 1);
    EXPECT_EQ(block.At("tinted")->GetBackColor(), RGB(255, 255, 254));
    // Fill is requested without a colour, so white is expected.
    EXPECT_EQ(block.At("white")->GetBackClrFill(), 1);
    EXPECT_EQ(block.At("white")->GetBackColor(), 0xFFFFFFu);
    // border="0" comes first, then the two single sides add their bits, 2 for the top and 4 for
    // the right.
    EXPECT_EQ(block.At("plain")->GetBorderFlag(), 2 | 4);
    EXPECT_EQ(block.At("plain")->GetFrontColor(), RGB(1, 2, 3));
    // A line is expected to carry no border even when the layout asks for one.
    EXPECT_EQ(block.At("line")->GetBorderFlag(), 0);
    EXPECT_EQ(dynamic_cast<LineGlyph *>(block.At("line"))->GetLineWay(), 1);
    int size, bold, italic, underline;
    Text(4)->GetFontSetting(size, bold, italic, underline);
    // No font-size is given in the element, so this is the default.
    EXPECT_EQ(size, 16);
    EXPECT_FALSE(Text(4)->GetFont().bold());   // on only when exactly 1
    EXPECT_EQ(Text(4)->GetXAlign(), 1);
    // The teechglyph, the unknown element and the text after them add nothing to the block.
    EXPECT_EQ(block.Size(), 5);
}

TEST_F(LayoutFixture, GbDeclaredFileIsReadAsGb18030)
{
    // The bytes are written by hand to match the GB2312 declaration. Read as UTF-8 they would not
    // give back the same characters.
    QStringEncoder gb("GB18030");
    const QByteArray bytes = gb.encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><page/><body><staticglyph text=\"病历信息\"/></body>"));
    QFile f(dir.filePath("gb.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the data before the block opens the file by name.
    f.close();
    block.LoadXmlFile(f.fileName(), "body", 0, nullptr, 0);
    ASSERT_EQ(block.Size(), 1);
    EXPECT_EQ(Text(0)->GetString(), "病历信息");
}

TEST_F(LayoutFixture, MissingFileOrSectionReadsEmpty)
{
    // The third argument is 7, yet a missing file has to give 0.
    EXPECT_EQ(block.LoadXmlFile(dir.filePath("none.xml"), "body", 7, nullptr, 0), 0);
    // The preset value shows that a failed lookup leaves the output string alone.
    QString out = "kept";
    Block::GetXmlAttr(dir.filePath("none.xml"), "page", "page-top", out);
    EXPECT_EQ(out, "kept");
    // Here the page element lies below a root, so the search has to go deeper than the top level.
    // The value comes back raw, with its leading space and unit.
    const QString file = WriteLayout(dir, "p.xml", R"(<root><page page-top=" 12px"/></root>)");
    Block::GetXmlAttr(file, "page", "page-top", out);
    EXPECT_EQ(out, " 12px");
    // Leading space is skipped and reading stops at the first character that is no digit; text
    // without a leading number gives 0.
    EXPECT_EQ(LayoutInt(" 12px"), 12);
    EXPECT_EQ(LayoutInt("-3"), -3);
    EXPECT_EQ(LayoutInt("x1"), 0);
}

// Saves a loaded page, checks the raw bytes of the file, then loads it again and compares both
// heads glyph by glyph.
TEST(LayoutWriter, WrittenPageReadsBackTheSame)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath("p.png");
    picture.save(png);
    // The "cell" glyph has no coordinates of its own. The table spans 40 to 100 with a first row
    // of 20, so row 2 runs from 60 to 80, and column 2 from 100 to 300.
    const QString source = WriteLayout(dir, "in.xml", QStringLiteral(
        R"(<page page-left="10" page-top="20" block-extern="4"/><head>
            <staticglyph id="s" text="牙位 *11" left="0" top="0" right="200" bottom="30" border-left="1"
                         font-size="14" font-bold="1" x-align="2" y-align="1" clr-g="128" clrbk-b="200"/>
            <tableglyph id="t" left="0" top="40" right="300" bottom="100" row="3" col="2" row-height="20"
                        col-width="100" border="1" border-width="2"/>
            <staticglyph id="cell" table-in="t:2,2" text="格"/>
            <lineglyph id="l" left="0" top="110" right="300" bottom="110" line-way="1"/>
            <imageglyph id="i" text="%1" left="0" top="120" right="40" bottom="140"/>
        </head>)").arg(png));
    Page first;
    first.SetPageProp(source, nullptr);
    first.LoadXmlFile(source, nullptr);
    const QString written = dir.filePath("out.xml");
    ASSERT_TRUE(first.SaveXmlFile(written));

    QFile raw(written);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("encoding=\"GB2312\""));
    QStringEncoder gb("GB18030");
    // Looks for the encoded characters themselves, since the declaration alone would not prove how
    // the bytes were written.
    EXPECT_TRUE(bytes.contains(QByteArray(gb.encode(QStringLiteral("牙位")))));
    // The source has no page-save attribute, so saving must have added it.
    EXPECT_TRUE(bytes.contains("page-save=\"1\""));

    Page second;
    second.SetPageProp(written, nullptr);
    second.LoadXmlFile(written, nullptr);
    Block *a = first.GetHead(), *b = second.GetHead();
    // An ASSERT, because the loop below uses the same index in both blocks.
    ASSERT_EQ(b->Size(), a->Size());
    for (int i = 0; i < a->Size(); ++i) {
        Glyph *x = a->At(i), *y = b->At(i);
        // Adds the glyph's name to any failure reported inside the loop.
        SCOPED_TRACE(x->GetName());
        // Names are C strings, so their contents are compared and not the pointers.
        EXPECT_STREQ(y->GetName(), x->GetName());
        EXPECT_STREQ(y->GetClassNameA(), x->GetClassNameA());
        EXPECT_EQ(*y->GetRect(), *x->GetRect());
        EXPECT_EQ(y->GetBorderFlag(), x->GetBorderFlag());
        EXPECT_EQ(y->GetBorderWidth(), x->GetBorderWidth());
        EXPECT_EQ(y->GetFrontColor(), x->GetFrontColor());
        EXPECT_EQ(y->GetBackColor(), x->GetBackColor());
        EXPECT_EQ(y->GetBackClrFill(), x->GetBackClrFill());
        EXPECT_EQ(y->GetTableIn(), x->GetTableIn());
    }
    // Only border-left is set in the source, which is bit 1; this pins the value that the loop
    // merely found equal on both sides.
    EXPECT_EQ(a->At("s")->GetBorderFlag(), 1);
    auto *s = dynamic_cast<StaticGlyph *>(b->At("s"));
    EXPECT_EQ(s->GetString(), "牙位 *11");
    int size, bold, italic, underline;
    s->GetFontSetting(size, bold, italic, underline);
    // The loop compares what all glyphs share, so text, font, alignment, picture, list and line
    // direction are checked one by one against the source.
    EXPECT_EQ(size, 14);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(s->GetXAlign(), 2);
    auto *image = dynamic_cast<ImageGlyph *>(b->At("i"));
    ASSERT_NE(image, nullptr);
    // The picture loads again only if its path survived the round trip.
    EXPECT_TRUE(image->HasPicture());
    // The list must come back as written, not filled up to one entry for each of the 3 rows.
    EXPECT_EQ(dynamic_cast<TableGlyph *>(b->At("t"))->GetRowHeight(), "20");
    EXPECT_EQ(dynamic_cast<LineGlyph *>(b->At("l"))->GetLineWay(), 1);
    // Delete comes last because the pointers used above lead into these pages.
    first.Delete();
    second.Delete();
}

}
