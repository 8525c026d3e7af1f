// Glyph model: hit tests, fill flag, block access, the button strip, rows.
#include "pellorantest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the building blocks of a page without opening a view: hit tests and lookup in a block,
// button placement around a target glyph, and rows kept as key$value# text. Glyphs come from a
// helper that allocates them with new, are handed to a block through Add and go with the block's
// explicit Delete at the end of the test. The record test feeds one store step by step, so its
// later checks depend on the earlier writes.
Glyph *MakeGlyph(int l, int t, int r, int b, int selected, const char *name)
{
    auto *g = new Glyph;
    g->SetRect(l, t, r, b);
    g->SetSelected(selected);
    g->SetName(name);
    return g;
}

TEST(GlyphModel, LaterSelectableGlyphWinsAndUnselectableNeverAnswers)
{
    Block block;
    block.Add(MakeGlyph(0, 0, 100, 100, 1, "under"));
    block.Add(MakeGlyph(50, 50, 150, 150, 1, "over"));
    // Added last and covering all the probed points, so it would answer each probe if the selected
    // flag were not honoured. (60, 60) also lies in both other glyphs, where the later one wins.
    block.Add(MakeGlyph(0, 0, 200, 200, 0, "cover"));
    Glyph *found = nullptr;
    ASSERT_EQ(block.PtInRect(QPoint(60, 60), found), 1);
    EXPECT_STREQ(found->GetName(), "over");
    ASSERT_EQ(block.PtInRect(QPoint(10, 10), found), 1);
    EXPECT_STREQ(found->GetName(), "under");
    found = nullptr;
    EXPECT_EQ(block.PtInRect(QPoint(180, 180), found), 0);
    EXPECT_EQ(found, nullptr);
    // Right and bottom edges are outside.
    EXPECT_EQ(block.PtInRect(QPoint(150, 60), found), 0);
    block.Delete();
    EXPECT_EQ(block.Size(), 0);
}

TEST(GlyphModel, BackColourTurnsFillOnExceptForWhite)
{
    Glyph g;
    g.SetBackColor(0xFFFFFF);
    EXPECT_EQ(g.GetBackClrFill(), 0);
    // White leaves the flag as it stands in both directions: 0 stays 0 above, and a 1 set by hand
    // stays 1 here.
    g.SetBackClrFill(1);
    g.SetBackColor(0xFFFFFF);
    EXPECT_EQ(g.GetBackClrFill(), 1);
    Glyph h;
    h.SetBackColor(RGB(255, 255, 254));
    EXPECT_EQ(h.GetBackClrFill(), 1);
}

TEST(GlyphModel, BlockAccessByIndexAndName)
{
    Block block;
    for (const char *n : {"a", "b", "c"})
        block.Add(MakeGlyph(0, 0, 1, 1, 0, n));
    EXPECT_STREQ(block.At(2)->GetName(), "c");
    EXPECT_THROW(block.At(3), std::out_of_range);
    EXPECT_THROW(block.At(-1), std::out_of_range);
    EXPECT_EQ(block.At("x"), nullptr);
    EXPECT_STREQ(block.At("b")->GetName(), "b");
    block.Delete();
}

TEST(ButtonStrip, TwoCharacterCaptionStandsAboveTheGlyph)
{
    Glyph target;
    target.SetRect(100, 200, 300, 260);
    ButtonDecorator strip;
    auto *edit = new ButtonVisitor;
    edit->SetName("修改");
    auto *ok = new ButtonVisitor;
    ok->SetName("OK");
    strip.Add(edit);
    strip.Add(ok);
    strip.SetDecorator(&target);
    // Bottom is 200 - 5 = 195, top is 195 - 24 = 171 and left is 100 + 2. The next button starts 4
    // units after 162, at 166. Both captions have two characters, yet the widths are 60 and 36.
    EXPECT_EQ(*edit->GetRect(), CRect(102, 171, 162, 195));   // 60 x 24, 5 above
    EXPECT_EQ(*ok->GetRect(), CRect(166, 171, 166 + 36, 195));
    EXPECT_EQ(strip.GetButtonRect(), CRect(102, 171, 202, 195));
    EXPECT_EQ(*strip.GetRect(), CRect(98, 169, 300, 262));
    Glyph *hit = nullptr;
    edit->SetSelected(1);
    ASSERT_EQ(strip.PtInRect(QPoint(170, 180), hit), 1);
    EXPECT_EQ(hit, ok);
    EXPECT_EQ(edit->GetPressed(), 0);
    EXPECT_EQ(strip.At("修改"), edit);
    strip.Delete();
    EXPECT_EQ(strip.Size(), 0);
}

TEST(ButtonStrip, OverNoGlyphKeepsItsRectangle)
{
    ButtonDecorator strip;
    strip.SetRect(1, 2, 3, 4);   // passed to nothing
    EXPECT_EQ(*strip.GetRect(), CRect());
    QImage image = WhiteImage(50, 50);
    QPainter p(&image);
    strip.Draw(&p);
    p.end();
    EXPECT_TRUE(InkBox(image, image.rect()).isEmpty());
}

// Makes the lookup callable on a bare row string, with no store around it.
class RowAccess : public CRecord
{
public:
    using CRecord::GetValueFromKey;
};

TEST(Record, EntriesKeysAndIndexes)
{
    CRecord rows;
    rows.SetRecord(0, "A", "x");
    rows.SetRecord(0, "B", "y");
    rows.SetRecord(5, "A", "1");            // past the end: a new row 1
    EXPECT_EQ(rows.GetSize(), 2);
    EXPECT_EQ(rows.Row(0), "A$x#B$y#");
    EXPECT_EQ(rows.Row(1), "A$1#");
    // A second write of a key does not replace the first value; the row has to be emptied first,
    // as below, before 2 can be read back.
    rows.SetRecord(1, "A", "2");            // the first entry keeps winning
    EXPECT_EQ(rows.GetRecord(1, "a"), "1");
    rows.SetRecordEmpty(1);
    rows.SetRecord(1, "A", "2");
    EXPECT_EQ(rows.GetRecord(1, "A"), "2");
    EXPECT_EQ(rows.GetRecord(7, "A"), "");
    EXPECT_EQ(rows.GetRecord(-1, "A"), "");
    rows.ClearRecord(0);                    // empties the row, keeps it
    EXPECT_EQ(rows.GetSize(), 2);
    EXPECT_EQ(rows.Row(0), "");
    // Unlike ClearRecord, this removes the row itself, so the old row 1 moves down to index 0.
    rows.DeleteRecord(0);
    EXPECT_EQ(rows.Row(0), "A$2#");
    rows.DeleteRecord(-1);
    rows.SetRecordEmpty(-1);
    EXPECT_EQ(rows.GetSize(), 1);
    rows.SetRecord(-1, "K", "v");           // negative: appended like any outside index
    EXPECT_EQ(rows.GetRecord(1, "K"), "v");
}

TEST(Record, ValueLookupInOneRow)
{
    const struct { const char *row, *key, *value; } cases[] = {
        {"A$1$2#B$3", "A", "1$2"},
        {"A$1$2#B$3", "a", "1$2"},
        {"A$1$2#B$3", "B", ""},     // no "#" after it: no entry
        {"X#A$5#", "A", "5"},       // an entry without "$" is skipped
        {"ID$12#DvcBLH$0001#", "dvcblh", "0001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RowAccess::GetValueFromKey(c.row, c.key), c.value) << c.row << " " << c.key;
}

}
