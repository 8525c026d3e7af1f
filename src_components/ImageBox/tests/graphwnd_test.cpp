// The image window (offscreen): a stroke with the line tool becomes an
// annotation in picture pixels at any zoom, saving hands the objects to the
// parent, and rotating makes the picture dirty and turns the annotations.
#include "graphtoolbar.h"
#include "graphwnd.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(GraphWindow, DrawSaveAndRotate)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QZNIMAGE image;
    image.path = dir.filePath("p.png");
    ASSERT_TRUE(picture.save(image.path));

    QWidget parent;
    parent.resize(600, 400);
    CGraphWnd window;
    window.Create(&parent, 2001);
    window.resize(500, 350);
    CGraphToolBar tools;
    tools.Create(&parent, 50000);
    window.SetToolBarWnd(&tools);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    ASSERT_TRUE(window.LoadPicture(&image));
    ASSERT_NE(window.GetImagePtr(), nullptr);
    EXPECT_EQ(window.GetImagePtr()->size(), QSize(200, 100));
    window.SetZoomRatio(2.0);
    EXPECT_DOUBLE_EQ(window.GetZoomRatio(), 2.0);
    window.SetZoomRatio(0);
    EXPECT_DOUBLE_EQ(window.GetZoomRatio(), 0.1);
    window.SetZoomRatio(2.0);

    tools.SetTool(CGraphToolBar::Line);
    tools.SetLineWidth(4);
    QWidget *canvas = window.widget();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas, QPoint(100, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_EQ(window.GetObjects().Count(), 1);
    const CGraphObject *line = window.GetObjects().At(0);
    EXPECT_EQ(line->GetWidth(), 4);
    EXPECT_EQ(line->GetPoints().first(), QPointF(10, 10)) << "picture pixels, not screen pixels";
    EXPECT_EQ(line->GetPoints().last(), QPointF(50, 30));

    int saved = -1;
    QObject::connect(&window, &CGraphWnd::notify, [&](const QZNIMAGE_NOTIFY &nm) {
        EXPECT_EQ(nm.code, 1);
        EXPECT_EQ(nm.key, image.path);
        saved = nm.objects ? nm.objects->Count() : -1;
    });
    window.SaveAnnotations();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(window.IsImageDirty());

    window.RotateImage(true);
    EXPECT_TRUE(window.IsImageDirty());
    EXPECT_EQ(window.GetImagePtr()->size(), QSize(100, 200));
    EXPECT_EQ(window.GetObjects().At(0)->GetPoints().first(), QPointF(90, 10));

    QZNIMAGE missing;
    missing.path = dir.filePath("missing.png");
    EXPECT_FALSE(window.LoadPicture(&missing));
    EXPECT_EQ(window.GetImagePtr(), nullptr);
    EXPECT_EQ(window.GetObjects().Count(), 0);
}

} // namespace
