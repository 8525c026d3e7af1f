// Drawing on a 96-dpi image: border sides, table rows, paper frames and
// pictures scaled into their rectangle.
#include "pellorantest.h"

#include <gtest/gtest.h>

namespace {

// Paints glyphs and a page onto white images and checks single pixels or the bounding box of the
// ink. The cases cover which border sides appear, how table rows divide their height, when paper
// frames are drawn and how a picture is fitted. Each painter is ended before its image is
// examined.
TEST(Drawing, BorderFlagDrawsOnlyItsSides)
{
    Glyph g;
    g.SetRect(10, 10, 50, 50);
    g.SetBorderFlag(5);   // left and right
    QImage image = WhiteImage(60, 60);
    QPainter p(&image);
    g.Draw(&p);
    p.end();
    EXPECT_TRUE(IsInk(image, 10, 30));
    EXPECT_TRUE(IsInk(image, 50, 30));
    EXPECT_FALSE(IsInk(image, 30, 10));
    EXPECT_FALSE(IsInk(image, 30, 50));
}

TEST(Drawing, TableRowsShareWhatIsLeft)
{
    // Both lists must give the same edges: a missing second entry and a 0 both take (100 - 20) / 2
    // = 40, and the last row reaches 100 although the second list says 30 for it.
    for (const char *heights : {"20", "20,0,30"}) {
        TableGlyph t;
        t.SetRect(0, 0, 50, 100);
        t.SetRowCount(3);
        t.SetColCount(1);
        t.SetRowHeight(QString::fromUtf8(heights));
        t.SetBorderFlag(15);
        const int expected[3][2] = {{0, 20}, {20, 60}, {60, 100}};
        for (int row = 1; row <= 3; ++row) {
            CRect r;
            ASSERT_TRUE(t.GetCellRect(row, 1, r));
            EXPECT_EQ(r.top, expected[row - 1][0]) << heights << " row " << row;
            EXPECT_EQ(r.bottom, expected[row - 1][1]) << heights << " row " << row;
        }
        // Distinct values show that a refused cell, past the last row or at row 0, leaves the
        // rectangle as it was.
        CRect untouched(1, 2, 3, 4);
        EXPECT_FALSE(t.GetCellRect(4, 1, untouched));
        EXPECT_FALSE(t.GetCellRect(0, 1, untouched));
        EXPECT_EQ(untouched, CRect(1, 2, 3, 4));
        QImage image = WhiteImage(60, 110);
        QPainter p(&image);
        t.Draw(&p);
        p.end();
        // Grid lines are expected at the inner row edges 20 and 60, while 40 is the middle of row
        // 2 and must stay blank.
        EXPECT_TRUE(IsInk(image, 25, 20));
        EXPECT_TRUE(IsInk(image, 25, 60));
        EXPECT_FALSE(IsInk(image, 25, 40));
    }
    // Rows are set but no border flag, so neither frame nor grid may leave any ink.
    TableGlyph noGrid;
    noGrid.SetRect(0, 0, 50, 100);
    noGrid.SetRowCount(3);
    QImage image = WhiteImage(60, 110);
    QPainter p(&image);
    noGrid.Draw(&p);
    p.end();
    EXPECT_TRUE(InkBox(image, image.rect()).isEmpty());
}

TEST(Drawing, PaperFramesOnlyForMoreThanOnePaper)
{
    QTemporaryDir dir;
    const QString file = WriteLayout(dir, "l.xml", R"(<page/><body><rectglyph left="0" top="0" right="100" bottom="100"/></body>)");
    // Pairs of record count and expected frames: 5 records give none, 25 give three.
    const struct { int rows; int frames; } cases[] = {{5, 0}, {25, 3}};
    for (const auto &c : cases) {
        CRecord rows;
        for (int i = 0; i < c.rows; ++i)
            rows.SetRecord(i, "ID", QString::number(i));
        Page page;
        page.SetPageProp(file, nullptr);
        page.SetShowPaper(1);
        page.LoadXmlFile(file, &rows);
        QImage image = WhiteImage(800, 3500);
        QPainter p(&image);
        page.Draw(&p);
        p.end();
        // The rows sampled are 1091, 2181 and 3271, which all lie inside the 3500 pixel high
        // image.
        int frames = 0;
        // The shadow line next to the paper's bottom edge.
        for (int i = 1; i <= 3; ++i)
            if (image.pixelColor(400, 1090 * i + 1) == QColor(191, 192, 191))
                ++frames;
        EXPECT_EQ(frames, c.frames) << c.rows;
        page.Delete();
    }
}

TEST(Drawing, WidePictureFillsTheWidthCentred)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString png = dir.filePath("wide.png");
    // Stops here if the picture cannot be written, as the checks below depend on it.
    ASSERT_TRUE(picture.save(png));
    ImageGlyph g;
    g.SetRect(0, 0, 100, 100);
    g.SetImage(png);
    ASSERT_TRUE(g.HasPicture());
    QImage image = WhiteImage(100, 100);
    QPainter p(&image);
    g.Draw(&p);
    p.end();
    const QRect ink = InkBox(image, image.rect());
    // The 200 x 100 picture is halved to 100 x 50 to fit the width, which leaves 50 of the height,
    // 25 above and 25 below. QRect takes x, y, width and height, unlike the four edges of CRect.
    EXPECT_EQ(ink, QRect(0, 25, 100, 50));

    // A file that is no picture shows its source text.
    ImageGlyph broken;
    broken.SetRect(0, 0, 100, 40);
    broken.SetImage(dir.filePath("missing.png"));
    EXPECT_FALSE(broken.HasPicture());
    QImage text = WhiteImage(100, 40);
    QPainter q(&text);
    broken.Draw(&q);
    q.end();
    EXPECT_FALSE(InkBox(text, text.rect()).isEmpty());
}

}
