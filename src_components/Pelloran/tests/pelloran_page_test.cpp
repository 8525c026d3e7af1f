// Page arithmetic: blocks stacked on screen, paper pages, the paper foot
// band, body blocks per row, deleting blocks.
#include "pellorantest.h"

#include <gtest/gtest.h>

namespace {

// Writes small layouts to a temporary folder, builds a page from them and compares the resulting
// rectangles with sums worked out by hand. The tests fill the rows first, then load the page
// attributes and then the blocks, which are stacked from those offsets. Screen mode gives one
// continuous column, while paper mode pushes content past the edges of 1090-unit papers. Blocks
// held by the page are released by the fixture's destructor; a test that loads a block of its own
// deletes it itself.
struct PageFixture : ::testing::Test
{
    QTemporaryDir dir;
    Page page;
    CRecord rows;

    QString Layout(const QString &xml) { return WriteLayout(dir, "layout.xml", xml); }
    void Build(const QString &file)
    {
        // Page attributes go in first, because the blocks are placed with those offsets.
        page.SetPageProp(file, nullptr);
        page.LoadXmlFile(file, &rows);
    }
    ~PageFixture() override { page.Delete(); }
};

TEST_F(PageFixture, ScreenModeStacksHeadBodiesAndFoot)
{
    const QString file = Layout(R"(<page page-top="20" page-head="5" block-extern="10" page-foot="7"/>
        <head><staticglyph id="h" left="0" top="0" right="100" bottom="30"/></head>
        <body><staticglyph data="N" left="0" top="0" right="100" bottom="20"/></body>
        <foot><rectglyph left="0" top="0" right="100" bottom="10"/></foot>)");
    rows.SetRecord(0, "N", "one");
    rows.SetRecord(1, "N", "two");
    Build(file);
    // The head starts at page-top + page-head = 25, and its glyphs lie another page-head lower, at
    // 30. Its bottom is 60 + block-extern = 70, and one more block-extern puts the first body at
    // 80.
    EXPECT_EQ(*page.GetHead()->At(0)->GetRect(), CRect(0, 30, 100, 60));
    EXPECT_EQ(page.GetHead()->GetRect()->top, 25);
    EXPECT_EQ(page.GetHead()->GetRect()->bottom, 70);
    ASSERT_EQ(page.Size(), 2);
    auto *body0 = static_cast<Block *>(page.At(0));
    auto *body1 = static_cast<Block *>(page.At(1));
    EXPECT_EQ(body0->GetRect()->top, 80);
    EXPECT_EQ(*body0->At(0)->GetRect(), CRect(0, 85, 100, 105));
    // Each body ends block-extern below its glyphs, the next follows at once.
    EXPECT_EQ(body0->GetRect()->bottom, 115);
    EXPECT_EQ(body1->GetRect()->top, 115);
    EXPECT_EQ(static_cast<StaticGlyph *>(body1->At(0))->GetString(), "two");
    // One more block-extern before the foot.
    EXPECT_EQ(page.GetFoot()->GetRect()->top, 160);
    // Foot top 160, glyph height 10, then page-head 5 + block-extern 10 = 15, and page-foot 7: the
    // page ends at 192.
    EXPECT_EQ(page.GetRect()->bottom, 160 + 10 + 15 + 7);
    EXPECT_EQ(page.GetIndex(body1), 1);
    EXPECT_EQ(page.GetIndex(page.GetHead()), -1);
    EXPECT_EQ(page.GetIndex(page.GetFoot()), -2);
    EXPECT_EQ(page.At(-1), page.GetHead());
    EXPECT_EQ(page.At(-2), page.GetFoot());
    // Below the two reserved indexes the answer is null, whereas an index past the last body
    // throws.
    EXPECT_EQ(page.At(-3), nullptr);
    EXPECT_THROW(page.At(2), std::out_of_range);
}

TEST_F(PageFixture, GlyphCrossingAPaperEdgeMovesToTheNextPaper)
{
    const QString file = Layout(R"(<page page-extern="20" block-extern="10"/>
        <body><rectglyph left="0" top="0" right="50" bottom="40"/></body>)");
    page.SetPageProp(file, nullptr);
    page.SetShowPaper(1);
    Block block;
    block.SetParent(&page);
    // The glyph would lie at 1080 to 1120, across the paper edge at 1090. It moves to 1090 + 20 +
    // 10 = 1120 and ends at 1160, so the returned height of 90 includes the skipped gap.
    EXPECT_EQ(block.LoadXmlFile(file, "body", 1070, nullptr, 0), 1160 - 1070);
    EXPECT_EQ(*block.At(0)->GetRect(), CRect(0, 1120, 50, 1160));
    // Within one paper: start top plus block-extern.
    Block inside;
    inside.SetParent(&page);
    inside.LoadXmlFile(file, "body", 500, nullptr, 0);
    EXPECT_EQ(inside.At(0)->GetRect()->top, 510);
    block.Delete();
    inside.Delete();
}

TEST_F(PageFixture, TextInTheFootBandMovesBelowTheNextHead)
{
    // The moved top is the paper edge plus page-top, page-extern and page-head: 1090 + 10 + 20 +
    // 15 = 1135. With the smaller foot the same top stays where it is.
    const struct { int foot; int expected; } cases[] = {{50, 1135}, {40, 1060}};
    for (const auto &c : cases) {
        const QString file = Layout(QStringLiteral(R"(<page page-top="10" page-extern="20" page-head="15" page-foot="%1"/>)")
                                        .arg(c.foot));
        page.SetPageProp(file, nullptr);
        EXPECT_EQ(page.GetTopInPaper(1060), 1060);   // screen mode
        page.SetShowPaper(1);
        EXPECT_EQ(page.GetTopInPaper(1060), c.expected) << c.foot;
    }
}

TEST_F(PageFixture, EveryRowGetsABodyEvenAnEmptyOne)
{
    const QString file = Layout(R"(<page block-extern="10"/><head/><body/><foot/>)");
    for (int i = 0; i < 3; ++i)
        rows.SetRecord(i, "ID", QString::number(i));
    Build(file);
    ASSERT_EQ(page.Size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto *b = static_cast<Block *>(page.At(i));
        EXPECT_EQ(b->Size(), 0);
        // The empty head takes no room, and a body without glyphs is still block-extern high.
        EXPECT_EQ(b->GetRect()->top, 10 * i);
        EXPECT_EQ(b->GetRect()->bottom, 10 * (i + 1));
    }
}

TEST_F(PageFixture, NoRowsStillBuildOneBodyWithEmptyData)
{
    const QString file = Layout(R"(<page/><body><staticglyph data="ID" left="0" top="0" right="9" bottom="9"/></body>)");
    Build(file);
    ASSERT_EQ(page.Size(), 1);
    EXPECT_EQ(static_cast<StaticGlyph *>(static_cast<Block *>(page.At(0))->At(0))->GetString(), "");
    // An empty layout name changes nothing.
    page.LoadXmlFile(QString(), &rows);
    EXPECT_EQ(page.Size(), 1);
}

TEST_F(PageFixture, DeletingOneBodyLowersThePageOnce)
{
    const QString file = Layout(R"(<page block-extern="5"/><body><rectglyph left="0" top="0" right="9" bottom="20"/></body>)");
    for (int i = 0; i < 3; ++i)
        rows.SetRecord(i, "ID", QString::number(i));
    Build(file);
    const int bottom = page.GetRect()->bottom;
    Glyph *last = page.At(2);
    const CRect lastRect = *last->GetRect();
    // A body is 20 + 5 = 25 high. Only the page's bottom drops by that; the last body changes its
    // index but keeps its rectangle, so the gap on screen stays.
    page.Delete(page.At(1));
    EXPECT_EQ(page.Size(), 2);
    EXPECT_EQ(page.At(1), last);
    EXPECT_EQ(*last->GetRect(), lastRect);
    EXPECT_EQ(page.GetRect()->bottom, bottom - 25);
    // Not part of the page and living on the stack, so Delete must neither count it nor free it.
    Block stranger;
    page.Delete(&stranger);
    EXPECT_EQ(page.Size(), 2);
}

TEST_F(PageFixture, MovingABlockMovesItsGlyphsAndBack)
{
    const QString file = Layout(R"(<page page-left="30" page-top="40" page-head="6" block-extern="10"/>
        <body><rectglyph left="5" top="7" right="25" bottom="17"/></body>)");
    rows.SetRecord(0, "ID", "1");
    rows.SetRecord(1, "ID", "2");
    Build(file);
    auto *block = static_cast<Block *>(page.At(1));
    const CRect saved = *block->GetRect();
    const CRect placed = *block->At(0)->GetRect();
    // Glyph positions are worked out anew from the layout, not shifted by a difference, which is
    // why a zero rectangle loses nothing and the saved one brings the exact positions back.
    block->SetRect(0, 0, 0, 0);
    EXPECT_EQ(*block->At(0)->GetRect(), CRect(5, 13, 25, 23));   // layout position plus page-head
    block->SetRect(saved.left, saved.top, saved.right, saved.bottom);
    EXPECT_EQ(*block->At(0)->GetRect(), placed);
}

}
