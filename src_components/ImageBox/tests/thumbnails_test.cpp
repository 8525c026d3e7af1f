// Thumbnails: decoded off the user-interface thread at the size shown, kept
// in memory and on disk under the file's size and time, so that marks,
// refreshes, copies and further boxes decode nothing again.
#include "qznimagebox.h"
#include "thumbnailloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Follows thumbnails from request to display by comparing the loader's decode counters before and
// after each step. The loader is one shared instance, so counts are taken as differences, and the
// fixture gives each test an empty disk folder and an empty memory. Adding a picture only marks it
// as waiting; the result reaches the box when the event loop runs, so the tests wait for the
// workers and then process events. The last case calls the decoder directly and checks sizes only.
QString WriteJpeg(const QString &path, QSize size, QColor colour,
                  QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QImageWriter writer(path, "jpg");
    writer.setTransformation(turn);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return path;
}

class Thumbnails : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder lies in the test's own temporary directory, so no copies from an earlier test
        // can hide a decode.
        loader.SetDiskFolder(dir.filePath(QStringLiteral("cache")));
        loader.ClearMemory();
    }

    // Runs the event loop until every item of the box shows its thumbnail.
    static bool WaitForThumbnails(const CQZNImageBox &box)
    {
        QElapsedTimer clock;
        clock.start();
        // Waiting for the workers lets decoding go on, and processing events hands the results to
        // the box on this thread; both are needed in turn. After 30 seconds the loop gives up and
        // the caller's assertion fails.
        while (box.WaitingThumbnails() > 0 && clock.elapsed() < 30000) {
            CThumbnailLoader::Instance().WaitForDone(20);
            QCoreApplication::processEvents();
        }
        return box.WaitingThumbnails() == 0;
    }

    static int StateOf(const CQZNImageBox &box, int row)
    {
        return box.item(row)->data(CQZNImageBox::kThumbnailStateRole).toInt();
    }

    QTemporaryDir dir;
    CThumbnailLoader &loader = CThumbnailLoader::Instance();
};

TEST_F(Thumbnails, DecodedOffTheUiThreadOnceForEveryBox)
{
    const QString first = WriteJpeg(dir.filePath(QStringLiteral("p0.jpg")), QSize(4000, 3000), QColor(200, 40, 40));
    QStringList paths{first};
    for (int i = 1; i < 50; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.jpg").arg(i));
        // Copies save encoding a large picture 50 times. Equal contents are not shared between
        // paths: 50 decodes are expected below.
        ASSERT_TRUE(QFile::copy(first, paths.last()));
    }
    const int uiDecodes = loader.DecodesOnUiThread();
    const int decodesBefore = loader.DecodeCount();

    CQZNImageBox box;
    box.resize(700, 500);
    box.Create(nullptr, 2004);
    for (int i = 0; i < paths.size(); ++i)
        box.AddImage(paths[i], QStringLiteral("第%1张").arg(i + 1), QString::number(i));
    // No events have run since the items were added, so all 50 are still waiting.
    EXPECT_EQ(box.WaitingThumbnails(), 50) << "placeholders at once";
    ASSERT_TRUE(WaitForThumbnails(box));
    for (int row = 0; row < box.count(); ++row)
        EXPECT_EQ(StateOf(box, row), CQZNImageBox::ThumbnailShown);
    EXPECT_EQ(loader.DecodeCount() - decodesBefore, 50);
    EXPECT_EQ(loader.DecodesOnUiThread(), uiDecodes);
    // Written to the build folder to be looked at; its result is not checked.
    box.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("imagebox-thumbnails.png")));

    const int decoded = loader.DecodeCount();
    box.SetState(paths[3], QZNIMAGE_MARKED);
    box.Refresh();
    CQZNImageBox strip;
    strip.SetMode(1, 1);
    strip.Clone(&box);
    CQZNImageBox second;
    for (const QString &path : paths)
        second.AddImage(path, QString(), QString());
    // No events have run since the new boxes were filled, so they must get their thumbnails within
    // the calls themselves. The counts cannot be negative, so a sum of 0 means none is waiting.
    EXPECT_EQ(box.WaitingThumbnails() + strip.WaitingThumbnails() + second.WaitingThumbnails(), 0);
    EXPECT_EQ(loader.DecodeCount(), decoded);

    // Another run of the program: the disk copies, still off the UI thread.
    loader.ClearMemory();
    CQZNImageBox later;
    for (const QString &path : paths)
        later.AddImage(path, QString(), QString());
    // Disk copies also arrive through the event loop, so this box has to wait although nothing is
    // decoded.
    ASSERT_TRUE(WaitForThumbnails(later));
    EXPECT_EQ(loader.DecodeCount(), decoded);
}

TEST_F(Thumbnails, RewrittenClearedAndUnreadableFiles)
{
    const QString path = WriteJpeg(dir.filePath(QStringLiteral("a.jpg")), QSize(400, 300), Qt::red);
    CQZNImageBox box;
    box.AddImage(path, QString(), QStringLiteral("1"));
    ASSERT_TRUE(WaitForThumbnails(box));

    // Another size is another key: decoded again, never the stale picture.
    const int decoded = loader.DecodeCount();
    WriteJpeg(path, QSize(300, 400), Qt::blue);
    // The box is not told that the file was rewritten; Refresh makes it look at the file again.
    box.Refresh();
    ASSERT_TRUE(WaitForThumbnails(box));
    EXPECT_EQ(loader.DecodeCount(), decoded + 1);
    const QImage shown = box.item(0)->icon().pixmap(box.iconSize()).toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // The limits leave room for JPEG's colour loss, while the old red picture would still fail
    // both.
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 60);

    // Cleared while loading: nothing arrives late.
    const QString other = WriteJpeg(dir.filePath(QStringLiteral("b.jpg")), QSize(2000, 1500), Qt::green);
    box.AddImage(other, QString(), QStringLiteral("2"));
    // Cleared before any event has run, so a result that still comes has no item to go to.
    box.Clear();
    loader.WaitForDone(10000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.GetImageInfo(other), nullptr);

    // A box destroyed while its thumbnail is decoded.
    const QString third = WriteJpeg(dir.filePath(QStringLiteral("c.jpg")), QSize(2000, 1500), Qt::yellow);
    {
        CQZNImageBox gone;
        gone.AddImage(third, QString(), QStringLiteral("3"));
        // One turn lets a queued request go out before the box is destroyed, so its result may
        // come when the box no longer exists.
        QCoreApplication::processEvents();
    }
    loader.WaitForDone(10000);
    QCoreApplication::processEvents();

    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file with other contents and a missing file must both end as unreadable instead of waiting
    // for ever. The box was cleared above, so they are rows 0 and 1.
    file.write("not a picture");
    file.close();
    box.AddImage(broken, QString(), QStringLiteral("4"));
    box.AddImage(dir.filePath(QStringLiteral("missing.jpg")), QString(), QStringLiteral("5"));
    ASSERT_TRUE(WaitForThumbnails(box));
    EXPECT_EQ(StateOf(box, 0), CQZNImageBox::ThumbnailUnreadable);
    EXPECT_EQ(StateOf(box, 1), CQZNImageBox::ThumbnailUnreadable);
}

TEST_F(Thumbnails, DecodedNoLargerThanShown)
{
    const QString big = WriteJpeg(dir.filePath(QStringLiteral("big.jpg")), QSize(6000, 4000), Qt::gray);
    // Stored as 200 x 100 with a quarter turn, so it is shown, and its full size reported, as 100
    // x 200.
    const QString turned = WriteJpeg(dir.filePath(QStringLiteral("turned.jpg")), QSize(200, 100), Qt::gray,
                                     QImageIOHandler::TransformationRotate90);
    // The tighter side sets the size: 400 / 6000 is less than 300 / 4000, and 4000 x 400 / 6000 is
    // 266.7, so 267. For the turned picture 50 / 200 gives 25 x 50. A bound larger than the
    // picture does not enlarge it.
    const struct {
        const char *name;
        QString path;
        QSize bound;
        QSize full;
        QSize decoded;
    } cases[] = {
        {"a photo frame", big, QSize(120, 160), QSize(6000, 4000), QSize(120, 80)},
        {"a card picture", big, QSize(400, 300), QSize(6000, 4000), QSize(400, 267)},
        {"smaller than the frame", turned, QSize(1000, 1000), QSize(100, 200), QSize(100, 200)},
        {"turned by its orientation", turned, QSize(50, 50), QSize(100, 200), QSize(25, 50)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QSize full;
        const QImage image = CThumbnailLoader::DecodeScaled(c.path, c.bound, &full);
        EXPECT_EQ(full, c.full);
        // One pixel either way is allowed for rounding, as with 266.7.
        EXPECT_LE(std::abs(image.width() - c.decoded.width()), 1);
        EXPECT_LE(std::abs(image.height() - c.decoded.height()), 1);
        // The decoded image carries the picture's own size, so it can be asked for without the
        // file.
        EXPECT_EQ(CThumbnailLoader::FullSizeOf(image), c.full);
    }
}

} // namespace
