// The image window (offscreen): a stroke with the line tool becomes an
// annotation in picture pixels at any zoom, saving hands the objects to the
// parent, and rotating makes the picture dirty and turns the annotations.
// A measured line reads millimetres from the file's resolution, pixels
// without one, and a calibration rescales every measured line it keeps.
#include "graphtoolbar.h"
#include "graphwnd.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the image window through real mouse events and checks what its objects, scale and notices
// become. Strokes are given in canvas pixels at zoom 2, so expected picture coordinates are half
// of them. The first case follows one window through drawing, saving, rotating and a failed load,
// each step building on the one before. The measuring cases run one body over several file
// resolutions, with a fixture that loads the picture and draws strokes of a fixed length.
TEST(GraphWindow, DrawSaveAndRotate)
{
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QZNIMAGE image;
    image.path = dir.filePath("p.png");
    ASSERT_TRUE(picture.save(image.path));

    // Declared first and so destroyed last: a QWidget deletes the children it still has, while the
    // window and tool bar given this parent live on the stack.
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
    // A zoom of 0 is raised to the lowest one, 0.1, which also keeps the canvas from dividing by
    // zero in ToImage.
    window.SetZoomRatio(0);
    EXPECT_DOUBLE_EQ(window.GetZoomRatio(), 0.1);
    window.SetZoomRatio(2.0);

    tools.SetTool(CGraphToolBar::Line);
    tools.SetLineWidth(4);
    QWidget *canvas = window.widget();
    // At zoom 2 the press at (20, 20) is picture point (10, 10), and the release at (100, 60) is
    // (50, 30).
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(canvas, QPoint(100, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_EQ(window.GetObjects().Count(), 1);
    const CGraphObject *line = window.GetObjects().At(0);
    EXPECT_EQ(line->GetWidth(), 4);
    EXPECT_EQ(line->GetPoints().first(), QPointF(10, 10)) << "picture pixels, not screen pixels";
    EXPECT_EQ(line->GetPoints().last(), QPointF(50, 30));

    int saved = -1;
    // The connection stays for the rest of the test, so these expectations hold for any later
    // notice as well.
    QObject::connect(&window, &CGraphWnd::notify, [&](const QZNIMAGE_NOTIFY &nm) {
        EXPECT_EQ(nm.code, 1);
        EXPECT_EQ(nm.key, image.path);
        saved = nm.objects ? nm.objects->Count() : -1;
    });
    // The count is read right after the call, so the notice has to be sent before SaveAnnotations
    // returns; -1 would mean no notice or one without objects.
    window.SaveAnnotations();
    EXPECT_EQ(saved, 1);
    EXPECT_FALSE(window.IsImageDirty());

    window.RotateImage(true);
    EXPECT_TRUE(window.IsImageDirty());
    EXPECT_EQ(window.GetImagePtr()->size(), QSize(100, 200));
    // A right turn of a picture 100 high takes (x, y) to (100 - y, x), so (10, 10) becomes (90,
    // 10).
    EXPECT_EQ(window.GetObjects().At(0)->GetPoints().first(), QPointF(90, 10));

    QZNIMAGE missing;
    missing.path = dir.filePath("missing.png");
    // A failed load also drops the previous picture and its annotations, so nothing of the old
    // file is left under the new path.
    EXPECT_FALSE(window.LoadPicture(&missing));
    EXPECT_EQ(window.GetImagePtr(), nullptr);
    EXPECT_EQ(window.GetObjects().Count(), 0);
}

// One resolution to write into the file and the text a 50 pixel stroke must then show.
struct MeasureCase {
    const char *name;
    int dotsPerMeterX;   // 0: the file carries no resolution
    int dotsPerMeterY;
    const char *expected;
    const char *format = "png";   // a JPEG stores the default as whole dots per inch
};

class MeasureTest : public ::testing::TestWithParam<MeasureCase>
{
protected:
    // A 30 x 40 pixel stroke (50 pixels long) drawn at zoom 2.
    void DrawLine(const QPoint &from)
    {
        m_tools.SetTool(CGraphToolBar::Measure);
        QWidget *canvas = m_window.widget();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(60, 80));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(60, 80));
    }

    void SetUp() override
    {
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        if (GetParam().dotsPerMeterX) {
            picture.setDotsPerMeterX(GetParam().dotsPerMeterX);
            picture.setDotsPerMeterY(GetParam().dotsPerMeterY);
        }
        m_image.path = m_dir.filePath(QStringLiteral("p.") + QLatin1String(GetParam().format));
        ASSERT_TRUE(picture.save(m_image.path));
        m_window.resize(500, 500);
        m_window.SetToolBarWnd(&m_tools);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        ASSERT_TRUE(m_window.LoadPicture(&m_image));
        // Set after loading, because DrawLine counts on zoom 2 to make its 60 x 80 canvas pixels
        // 30 x 40 in the picture.
        m_window.SetZoomRatio(2.0);
    }

    QTemporaryDir m_dir;
    QZNIMAGE m_image;
    CGraphWnd m_window;
    CGraphToolBar m_tools;
};

TEST_P(MeasureTest, LengthInThePicturesUnitsAndCalibration)
{
    DrawLine(QPoint(20, 20));
    ASSERT_EQ(m_window.GetObjects().Count(), 1);
    CGraphObject *line = m_window.GetObjects().At(0);
    EXPECT_EQ(line->GetKind(), CGraphObject::Measure);
    EXPECT_DOUBLE_EQ(line->PixelLength(), 50);
    EXPECT_EQ(line->LengthText(), QString::fromLatin1(GetParam().expected));

    // Zero and negative lengths are refused, and the scale stays as it was.
    EXPECT_FALSE(m_window.Calibrate(line, 0));
    EXPECT_FALSE(m_window.Calibrate(line, -5));
    EXPECT_EQ(line->LengthText(), QString::fromLatin1(GetParam().expected)) << "a refused length changes nothing";

    // The line is known to be 100 mm: 2 mm per pixel, for this and later lines.
    ASSERT_EQ(m_window.MeasuredLine(), line);
    ASSERT_TRUE(m_window.Calibrate(line, 100));
    EXPECT_EQ(line->LengthText(), QStringLiteral("100.0 mm"));
    DrawLine(QPoint(200, 100));
    ASSERT_EQ(m_window.GetObjects().Count(), 2);
    // The second stroke is also 50 pixels long, so at 2 mm per pixel it reads 100 mm without being
    // calibrated itself.
    EXPECT_EQ(m_window.GetObjects().At(1)->LengthText(), QStringLiteral("100.0 mm"));

    // The drawing keeps the calibration: shown again, new lines use it.
    m_image.annotations.Deserialize(m_window.GetObjects().Serialize());
    // The file still has its first resolution, so the scale of 2 expected below cannot come from
    // it.
    ASSERT_TRUE(m_window.LoadPicture(&m_image));
    ASSERT_EQ(m_window.GetObjects().Count(), 2);
    EXPECT_EQ(m_window.GetObjects().At(0)->LengthText(), QStringLiteral("100.0 mm"));
    // Both axes get the same scale, even in the case whose file had unequal ones.
    EXPECT_EQ(m_window.GetScale(), QPointF(2, 2));
}

// Millimetres per pixel are 1000 / dots per metre, taken for each axis. With 10000 dots that is
// 0.1, so 50 pixels give 5.0 mm. With 10000 and 5000 the sides are 30 x 0.1 = 3 and 40 x 0.2 = 8,
// and the root of 9 + 64 is 8.5.
INSTANTIATE_TEST_SUITE_P(Resolutions, MeasureTest,
                         ::testing::Values(MeasureCase{"NoResolution", 0, 0, "50 px"},
                                           MeasureCase{"DefaultSavedAsJpeg", 0, 0, "50 px", "jpg"},
                                           MeasureCase{"TenthOfMillimetre", 10000, 10000, "5.0 mm"},
                                           MeasureCase{"UnequalAxes", 10000, 5000, "8.5 mm"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
