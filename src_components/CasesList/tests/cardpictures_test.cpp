// A record card's pictures are decoded at their place on the card, and again
// when a larger layout (a printer's) needs more dots.
#include "cardlayout.h"
#include "datarow.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CardPictures, DecodedAtTheirPlaceOnTheCard)
{
    QTemporaryDir dir;
    QImage camera(6000, 4000, QImage::Format_RGB32);
    camera.fill(Qt::darkCyan);
    const QString path = dir.filePath("camera.jpg");
    ASSERT_TRUE(camera.save(path, "JPG", 80));

    _DATA_ROW row;
    row.imagePath[0] = path;
    row.imagePath[1] = dir.filePath("missing.jpg");
    CardStyle style;
    style.images = true;
    style.imageHeight = 120;

    struct Case {
        int width;
        QSize decoded;
    } const cases[] = {
        {608, QSize(180, 120)},    // place 194 x 120 on the screen
        {3008, QSize(600, 400)},   // a printer's layout: place 994 x 400
        {608, QSize(600, 400)},    // back on the screen the larger one serves
    };
    for (const Case &c : cases) {
        style.imageHeight = c.width > 1000 ? 400 : 120;
        CCardLayout layout(style, c.width);
        int pictures = 0;
        for (const CCardLayout::Line &line : layout.Lay(row, false))
            for (const CCardLayout::Piece &piece : line.pieces)
                if (piece.kind == CCardLayout::Piece::Image) {
                    ++pictures;
                    EXPECT_EQ(piece.image->size(), c.decoded) << "layout width " << c.width;
                }
        EXPECT_EQ(pictures, 1) << "the missing file is left out";
    }
}

} // namespace
