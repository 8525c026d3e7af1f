// The picture box's placement and painting, and the record images dialog on
// a fake image archive.
#include "cdlgpicture.h"
#include "cpicviewctrl.h"
#include "treatmentbus.h"

#include "testbus.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PicViewCtrlTest, PlacesPicturesByFitAndStretch)
{
    // The box is 300 by 300 with one pixel kept free at each edge. A picture of 100 by 50 is
    // centred at (300 - 100) / 2 = 100; with fit on, its rectangle is drawn in by one more pixel
    // on each side, 101 to 199.
    const struct {
        QSize picture;
        bool fit, stretch;
        int left, top, right, bottom;
        QSize source;
    } cases[] = {
        {{100, 50}, true, true, 101, 126, 199, 174, {100, 50}},    // small: own size, centred
        {{600, 300}, true, true, 1, 76, 299, 224, {600, 300}},     // wide: scaled to the width
        {{300, 600}, true, true, 76, 1, 224, 299, {300, 600}},     // tall: scaled to the height
        {{600, 600}, true, true, 1, 1, 299, 299, {600, 600}},      // same proportions: the whole box
        {{100, 50}, false, true, 1, 1, 299, 299, {100, 50}},       // stretched over the box
        {{100, 50}, false, false, 100, 125, 200, 175, {100, 50}},  // own size, centred
        {{600, 400}, false, false, 1, 1, 299, 299, {298, 298}},    // cropped to the box
    };
    for (const auto &c : cases) {
        const CPicViewCtrl::Placement p = CPicViewCtrl::Place(QSize(300, 300), c.picture, c.fit, c.stretch);
        EXPECT_EQ(QList<int>({p.left, p.top, p.right, p.bottom}), QList<int>({c.left, c.top, c.right, c.bottom}))
            << c.picture.width() << "x" << c.picture.height() << " fit " << c.fit << " stretch " << c.stretch;
        // The source starts at the top left corner, so a picture too large for the box loses its
        // right and lower part: of 600 by 400 only 298 by 298 is used.
        EXPECT_EQ(p.source, QRect(QPoint(0, 0), c.source));
    }
}

TEST(PicViewCtrlTest, PaintsThePictureOnTheBackground)
{
    CPicViewCtrl box;
    box.resize(300, 300);
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    box.SetPicture(red);
    const QImage shot = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Starts as a null rectangle; uniting it with each red pixel grows it to the bounds of the
    // painted area.
    QRect painted;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::red))
                painted = painted.united(QRect(x, y, 1, 1));
    // Place gives 101, 126, 199, 174 for this size, but the last red pixel is at 198, 173: right
    // and bottom are exclusive.
    EXPECT_EQ(painted, QRect(QPoint(101, 126), QPoint(198, 173)));
    EXPECT_EQ(shot.pixelColor(5, 5), box.m_background);

    box.Clear();
    EXPECT_FALSE(box.HasPicture());
    // A path without a file is reported by the return value.
    EXPECT_FALSE(box.LoadFromPath(QStringLiteral("/nonexistent.png")));
}

// Runs the picture dialog without the module: the bus is bound directly and two handlers play the
// image archive and its chooser.
class DlgPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        path = dir.filePath("a.png");
        picture.save(path);
        BindTreatmentBus(&CTestBus::BusSend, nullptr);
        // The ids a and picked share one file. Any other id gets no path, which stands for a
        // picture that cannot be fetched.
        bus.AddHandler(PM_IMAGE_GET_FILES, [this](intptr_t a, intptr_t b) {
            const QString id = QString::fromUtf8(reinterpret_cast<const char *>(a));
            if (id == QLatin1String("a") || id == QLatin1String("picked"))
                reinterpret_cast<PICTURE_FILES *>(b)->imagePath = path;
        });
        // The chooser returns whatever chosen holds at that moment; empty means it was cancelled.
        bus.AddHandler(PM_IMAGE_SELECT, [this](intptr_t a, intptr_t) { *reinterpret_cast<QString *>(a) = chosen; });
    }
    void TearDown() override
    {
        BindTreatmentBus(nullptr, nullptr);
        // The bus is one shared instance and its handlers capture this fixture, so it is closed
        // here, while the fixture still exists.
        EXPECT_TRUE(bus.Exit());
    }

    CTestBus &bus = CTestBus::Instance();
    QTemporaryDir dir;
    QString path;
    QString chosen;
};

TEST_F(DlgPictureTest, ShowsChoosesAndRemovesPictures)
{
    CDlgPicture dialog(QStringLiteral("a"), QString(), QStringLiteral("gone"));
    EXPECT_TRUE(dialog.m_slots.box[0]->HasPicture());
    EXPECT_FALSE(dialog.m_slots.box[2]->HasPicture());   // no local file: empty, the id kept
    EXPECT_EQ(dialog.m_slots.id[2], "gone");

    dialog.m_slots.Choose(1);   // the chooser was cancelled
    EXPECT_TRUE(dialog.m_slots.id[1].isEmpty());
    chosen = QStringLiteral("picked");
    // The same call as before now fills the slot, because only chosen has changed: both id and
    // picture are set.
    dialog.m_slots.Choose(1);
    EXPECT_EQ(dialog.m_slots.id[1], "picked");
    EXPECT_TRUE(dialog.m_slots.box[1]->HasPicture());

    // Removing clears the id as well as the box, and doing it again on an empty slot changes
    // nothing.
    dialog.m_slots.Remove(0);
    EXPECT_TRUE(dialog.m_slots.id[0].isEmpty());
    EXPECT_FALSE(dialog.m_slots.box[0]->HasPicture());
    dialog.m_slots.Remove(0);   // already empty
    EXPECT_TRUE(dialog.m_slots.id[0].isEmpty());
}

} // namespace
