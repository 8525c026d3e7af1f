// The splash: load.bmp when it is there, the host's own picture otherwise.
#include "hostpictures.h"
#include "splashscreen.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both cases run in one test and judge the picture by its size alone, so the built-in picture must
// not measure 320 by 200 if a mix-up is to show.
TEST(SplashTest, ShowsLoadBmpOrTheBuiltInPicture)
{
    QTemporaryDir dir;
    const QString bitmap = dir.filePath(QStringLiteral("load.bmp"));
    struct Case {
        bool fileThere;
        QSize size;
    };
    const Case cases[] = {{true, QSize(320, 200)}, {false, HostPictures::SplashPicture().size()}};
    for (const Case &c : cases) {
        // The cases share one directory, so a bitmap written by the first has to go before the
        // second, which needs a path with no file.
        QFile::remove(bitmap);
        if (c.fileThere) {
            QImage image(c.size, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(image.save(bitmap, "BMP"));
        }
        CSplashScreen::ShowSplashScreen(nullptr, bitmap);
        ASSERT_NE(CSplashScreen::current(), nullptr);
        EXPECT_TRUE(CSplashScreen::isShown());
        EXPECT_EQ(CSplashScreen::current()->size(), c.size);

        // A second call keeps the splash that is shown.
        CSplashScreen *first = CSplashScreen::current();
        CSplashScreen::ShowSplashScreen(nullptr, QString());
        EXPECT_EQ(CSplashScreen::current(), first);

        // A second show keeps the splash on display, so one left over here would be measured in
        // the next case.
        CSplashScreen::HideSplashScreen();
        EXPECT_EQ(CSplashScreen::current(), nullptr);
        EXPECT_FALSE(CSplashScreen::isShown());
    }
}

} // namespace
