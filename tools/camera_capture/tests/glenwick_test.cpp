// The capture program's classes, offscreen, with TMPDIR private so that the
// local socket names meet no other test's.
#include "capturefile.h"
#include "devicechooser.h"
#include "fakesanelayer.h"
#include "glenwickdlg.h"
#include "npipe.h"
#include "photolistener.h"
#include "sanelibrary.h"
#include "sanesource.h"
#include "testcapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

// Runs once around the whole test program. It makes a fresh folder and points TMPDIR at it, and as
// QDir::tempPath() follows TMPDIR, the QTemporaryDir folders of the tests land in it too and go
// with it at the end.
class PrivateTempFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/glenwick-test-XXXXXX";
        // mkdtemp replaces the X's in place, so from here on pattern holds the real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_path = QString::fromLocal8Bit(pattern);
        // Child processes inherit this as well, so a program started by a test finds the
        // listener's socket in the same folder.
        qputenv("TMPDIR", pattern);
    }
    void TearDown() override { QDir(m_path).removeRecursively(); }

private:
    QString m_path;
};
// GoogleTest owns and deletes the environment. The variable is there only to make the registration
// run during static initialisation, before any test.
const auto *const kPrivateTempFolder = ::testing::AddGlobalTestEnvironment(new PrivateTempFolder);


// A file that can't be opened gives an empty array, just as an empty file does.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two by two pixels, the second row being the first one swapped. Pixel (0, 0) therefore has the
// value first, by which a test can tell images apart.
SaneFrame GreyFrame(char first, char second)
{
    // Starting from an empty array makes + append characters; first + second alone would add two
    // numbers.
    return MakeSaneFrame(SANE_FRAME_GRAY, 8, 2, {QByteArray() + first + second, QByteArray() + second + first});
}

QImage SmallPicture()
{
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(qRgb(10, 20, 30));
    return picture;
}

// 16-bit samples as a device hands them over: in the machine's byte order.
QByteArray Words(std::initializer_list<quint16> samples)
{
    QByteArray bytes;
    for (const quint16 sample : samples)
        bytes.append(reinterpret_cast<const char *>(&sample), sizeof sample);
    return bytes;
}

// The message is the path, its terminator, and zeros to 256 bytes.
void ExpectMessageNames(const QByteArray &message, const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(message.size(), 256);
    EXPECT_EQ(message.left(name.size()), name);
    EXPECT_EQ(message.mid(name.size()), QByteArray(256 - name.size(), '\0'));
}

} // namespace

// The pipe in the inner block is destroyed without a Close. Its message can be counted only after
// the client's end has closed, so the count of one shows that the destructor closes the
// connection.
TEST(GlenwickPipe, CloseWithoutOpenAndDestructor)
{
    CTestCapture capture;
    CNamedPipe unopened;
    EXPECT_TRUE(unopened.Close());
    EXPECT_TRUE(capture.Lines().isEmpty());

    PhotoListener listener;
    ASSERT_TRUE(listener.Listen(QStringLiteral("pipe-destructor")));
    {
        CNamedPipe pipe;
        ASSERT_TRUE(pipe.Open(QStringLiteral("."), QStringLiteral("pipe-destructor")));
        qint64 written = 0;
        ASSERT_TRUE(pipe.Write("abc", 3, &written));
        EXPECT_EQ(written, 3);
    }
    // The listener counts a message once the client has closed its end.
    ASSERT_TRUE(listener.WaitForMessages(1));
    EXPECT_EQ(listener.messages.front(), QByteArray("abc"));

    // The server keeps listening after its first client has gone, so the same name takes a second
    // connection.
    CNamedPipe closed;
    ASSERT_TRUE(closed.Open(QStringLiteral("."), QStringLiteral("pipe-destructor")));
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.IsOpen());
}

TEST(GlenwickPipe, NobodyListeningFailsWithItsDebugLines)
{
    CTestCapture capture;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CNamedPipe::ServerAvailable(QStringLiteral("."), QStringLiteral("nobody-here"), 200));
    // The wait asked for is 200 ms. The lower bound allows 10 ms for timer rounding, and the upper
    // one catches a wait that runs far past its time.
    EXPECT_GE(clock.elapsed(), 190);
    EXPECT_LT(clock.elapsed(), 1000);
    CNamedPipe pipe;
    EXPECT_FALSE(pipe.Open(QStringLiteral("."), QStringLiteral("nobody-here")));
    EXPECT_FALSE(pipe.Open(QStringLiteral("otherhost"), QStringLiteral("nobody-here")));
    // One line for each failed call, in the order of the calls. The two Open lines read alike,
    // although one names another host.
    EXPECT_EQ(capture.Lines(), QStringList({
        QStringLiteral("CNamedPipe::ServerAvailable() failed, GetLastError returned 2"),
        QStringLiteral("CNamedPipe::Open() failed, GetLastError returned 2"),
        QStringLiteral("CNamedPipe::Open() failed, GetLastError returned 2")}));
}

TEST(GlenwickCaptureFile, ATakenTickNameGivesTheNextFreeNumber)
{
    // Numbers count upwards from the tick: with 1234 and 1235 taken the answer is 1236, and from a
    // taken -5 it is -4. Past the largest 32-bit value the count wraps round to the smallest, so
    // 2147483647 is followed by -2147483648.
    const struct { qint32 tick; QStringList taken; QString expected; } cases[] = {
        {1234, {}, QStringLiteral("1234.bmp")},
        {1234, {QStringLiteral("1234.bmp")}, QStringLiteral("1235.bmp")},
        {1234, {QStringLiteral("1234.bmp"), QStringLiteral("1235.bmp")}, QStringLiteral("1236.bmp")},
        {-5, {QStringLiteral("-5.bmp")}, QStringLiteral("-4.bmp")},
        {INT_MAX, {QStringLiteral("2147483647.bmp")}, QStringLiteral("-2147483648.bmp")},
    };
    for (const auto &c : cases) {
        // A new folder for each case, so that the names taken in one do not count in the next.
        QTemporaryDir folder;
        for (const QString &name : c.taken) {
            QFile file(folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(FreeCaptureFile(folder.path(), c.tick), folder.filePath(c.expected)) << c.tick;
    }
}

// Runs the dialog over a real CSaneSource on the scripted layer. The dialog owns the source and
// the source owns the layer; fake and source only point into that chain and stay null until
// Dialog() has been called, so a test calls Dialog() before it scripts images.
class GlenwickCapture : public ::testing::Test {
protected:
    void SetUp() override { programDir = dirs.path(); }

    // Builds the dialog on first use and not in SetUp, so that a test can still change programDir
    // or put files into it beforehand. The raw pointers are taken before each move, which leaves
    // the unique_ptr empty.
    CGlenwickDlg &Dialog()
    {
        if (!dialog) {
            auto layer = std::make_unique<FakeSaneLayer>();
            fake = layer.get();
            auto saneSource = std::make_unique<CSaneSource>(std::move(layer));
            source = saneSource.get();
            dialog = std::make_unique<CGlenwickDlg>(std::move(saneSource), programDir);
            // Opens the device on the source directly, without the chooser; the fixture's tests
            // then call OnCapture or OnImage themselves.
            source->Open(QStringLiteral("fake:0"));
        }
        return *dialog;
    }
    QStringList CapturedFiles() const
    {
        const QDir folder(CaptureFolder(programDir));
        QStringList files;
        for (const QString &name : folder.entryList({QStringLiteral("*.bmp")}, QDir::Files))
            files.append(folder.filePath(name));
        // Sorts by the number in the name, since text order would put 1000.bmp before 999.bmp.
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
            return QFileInfo(a).baseName().toLongLong() < QFileInfo(b).baseName().toLongLong();
        });
        return files;
    }
    // Lets the listener see any connection a capture made.
    void Settle() { QTest::qWait(50); }

    QTemporaryDir dirs;
    QString programDir;
    CTestCapture capture;
    PhotoListener listener;
    FakeSaneLayer *fake = nullptr;
    CSaneSource *source = nullptr;
    // Declared last and so destroyed first, while the folder, the message capture and the listener
    // still exist.
    std::unique_ptr<CGlenwickDlg> dialog;
};

// Sends each scripted image the whole way through source, dialog, file and pipe. An accepted image
// must give one bitmap of the stated depth and one message naming it; a refused one must give
// neither a file nor a connection.
TEST_F(GlenwickCapture, SaneFramesAreSavedAsBitmapsOrRefused)
{
    struct Pixel { int x, y; QRgb colour; };
    // In lineart a set bit is black: 0xa0 is 1010 0000, so its three pixels are black, white and
    // black. Samples of 16 bits come out as 8 bits: 0x8080 as 128 and 0x1234 as 18, which is 0x12.
    // Grey of 4 bits and colour sent as three separate frames are the refused cases.
    const struct {
        const char *name;
        QList<SaneFrame> frames;
        int bits;   // 0: refused
        QList<Pixel> pixels;
    } cases[] = {
        {"grey 8", {MakeSaneFrame(SANE_FRAME_GRAY, 8, 2, {QByteArray("\x0a\x14", 2), QByteArray("\x1e\x28", 2)})},
         8, {{0, 0, qRgb(10, 10, 10)}, {1, 0, qRgb(20, 20, 20)}, {0, 1, qRgb(30, 30, 30)}, {1, 1, qRgb(40, 40, 40)}}},
        {"rgb 8", {MakeSaneFrame(SANE_FRAME_RGB, 8, 2, {QByteArray("\xff\x00\x00\x00\xff\x00", 6),
                                                         QByteArray("\x00\x00\xff\x0a\x14\x1e", 6)})},
         24, {{0, 0, qRgb(255, 0, 0)}, {1, 0, qRgb(0, 255, 0)}, {0, 1, qRgb(0, 0, 255)}, {1, 1, qRgb(10, 20, 30)}}},
        {"lineart 1", {MakeSaneFrame(SANE_FRAME_GRAY, 1, 3, {QByteArray("\xa0", 1), QByteArray("\x40", 1)})},
         1, {{0, 0, qRgb(0, 0, 0)}, {1, 0, qRgb(255, 255, 255)}, {2, 0, qRgb(0, 0, 0)},
             {0, 1, qRgb(255, 255, 255)}, {1, 1, qRgb(0, 0, 0)}, {2, 1, qRgb(255, 255, 255)}}},
        {"grey 16", {MakeSaneFrame(SANE_FRAME_GRAY, 16, 2, {Words({0xffff, 0x0000}), Words({0x8080, 0x1234})})},
         8, {{0, 0, qRgb(255, 255, 255)}, {1, 0, qRgb(0, 0, 0)}, {0, 1, qRgb(128, 128, 128)}, {1, 1, qRgb(18, 18, 18)}}},
        {"rgb 16", {MakeSaneFrame(SANE_FRAME_RGB, 16, 1, {Words({0xffff, 0x0000, 0x0000}), Words({0x0000, 0x8080, 0xffff})})},
         24, {{0, 0, qRgb(255, 0, 0)}, {0, 1, qRgb(0, 128, 255)}}},
        {"grey 4", {MakeSaneFrame(SANE_FRAME_GRAY, 4, 2, {QByteArray("\x12", 1)})}, 0, {}},
        {"three-pass", {MakeSaneFrame(SANE_FRAME_RED, 8, 1, {QByteArray("\x01", 1)}, false),
                        MakeSaneFrame(SANE_FRAME_GREEN, 8, 1, {QByteArray("\x02", 1)}, false),
                        MakeSaneFrame(SANE_FRAME_BLUE, 8, 1, {QByteArray("\x03", 1)})}, 0, {}},
    };
    ASSERT_TRUE(listener.Listen());
    Dialog();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind, because the checks below expect exactly one
        // file and one message.
        for (const QString &file : CapturedFiles())
            QFile::remove(file);
        listener.messages.clear();
        listener.connections = 0;
        fake->images = {c.frames};
        // The dialog ignores a run that follows the last one too soon, so each case first waits
        // the guard time out, with 10 ms to spare.
        QTest::qWait(CGlenwickDlg::kTransferGuardMs + 10);
        Dialog().OnCapture();
        if (c.bits == 0) {
            // The listener notices a connection only while the event loop runs; without this wait
            // a count of zero would prove nothing.
            Settle();
            EXPECT_TRUE(CapturedFiles().isEmpty());
            EXPECT_EQ(listener.connections, 0);
            continue;
        }
        ASSERT_EQ(CapturedFiles().size(), 1);
        const QString path = CapturedFiles().front();
        const QByteArray file = ReadAll(path);
        // A BMP file keeps its bits per pixel in the two bytes at offset 28, low byte first.
        // QImage may convert on loading, so the depth is read from the file itself.
        EXPECT_EQ(qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(file.constData()) + 28), c.bits);
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        for (const Pixel &p : c.pixels)
            EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
        ASSERT_TRUE(listener.WaitForMessages(1));
        ExpectMessageNames(listener.messages.front(), path);
    }
}

TEST_F(GlenwickCapture, WithoutListenerTheFileStaysAndNothingElse)
{
    Dialog();
    fake->images = {{GreyFrame(1, 2)}};
    QElapsedTimer clock;
    clock.start();
    Dialog().OnCapture();
    // Leaves room for one wait of about a second for a listener and for saving the file, but not
    // for a second such wait.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(CapturedFiles().size(), 1);
    // Lists every kind of entry, not just bitmaps, so a leftover of any other name would show up.
    EXPECT_EQ(QDir(CaptureFolder(programDir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_FALSE(capture.HasLine(QStringLiteral("Failed Connect")));
}

TEST_F(GlenwickCapture, TwoImagesOfOneRunGiveTwoFilesAndTwoMessagesInOrder)
{
    ASSERT_TRUE(listener.Listen());
    Dialog();
    // With a feeder one run takes both images and ends when the fake has none left to start.
    fake->feeder = true;
    fake->images = {{GreyFrame(11, 12)}, {GreyFrame(21, 22)}};
    Dialog().OnCapture();
    const QStringList files = CapturedFiles();
    ASSERT_EQ(files.size(), 2);
    ASSERT_TRUE(listener.WaitForMessages(2));
    for (int i = 0; i < 2; ++i) {
        // Conversion from a plain char pointer stops at the first zero byte, which drops the
        // padding.
        const QString path = QString::fromLocal8Bit(listener.messages[i].constData());
        EXPECT_TRUE(files.contains(path));
        // The images start with grey 11 and grey 21, so message 0 must name the first image and
        // message 1 the second.
        EXPECT_EQ(qGray(QImage(path).pixel(0, 0)), 11 + 10 * i);
        ExpectMessageNames(listener.messages[i], path);
    }
    // The device is cancelled once for the run, not once for each image.
    EXPECT_EQ(fake->cancels, 1);
}

TEST_F(GlenwickCapture, ARunWithinOneSecondOfTheLastIsIgnored)
{
    // A listener, so that no capture waits a second for one.
    ASSERT_TRUE(listener.Listen());
    Dialog();
    // More images are waiting than the test takes, so a missing file is due to the guard and not
    // to an empty device.
    fake->images = {{GreyFrame(1, 1)}, {GreyFrame(2, 2)}, {GreyFrame(3, 3)}};
    QTest::qWait(CGlenwickDlg::kTransferGuardMs + 10);
    Dialog().OnCapture();
    EXPECT_EQ(CapturedFiles().size(), 1);
    QTest::qWait(500);
    Dialog().OnCapture();
    EXPECT_EQ(CapturedFiles().size(), 1);
    // The ignored run does not even start the device.
    EXPECT_EQ(fake->starts, 1);
    // 500 ms have already passed, so this waits for the rest and 50 ms more; a guard of 1000 ms
    // would make it 550. That is less than a full guard after the ignored attempt, so the attempt
    // must not have begun a new one.
    QTest::qWait(CGlenwickDlg::kTransferGuardMs - 500 + 50);
    Dialog().OnCapture();
    EXPECT_EQ(CapturedFiles().size(), 2);
}

// A failing read leaves both images in the fake's list, and the feeder would allow a second start.
// A single start therefore shows that the failure ended the run, and the cancel shows that the
// device was still released from it.
TEST_F(GlenwickCapture, AFailedReadEndsTheRun)
{
    Dialog();
    fake->feeder = true;
    fake->failRead = true;
    fake->images = {{GreyFrame(1, 1)}, {GreyFrame(2, 2)}};
    QTest::qWait(CGlenwickDlg::kTransferGuardMs + 10);
    Dialog().OnCapture();
    EXPECT_TRUE(CapturedFiles().isEmpty());
    EXPECT_EQ(fake->starts, 1);
    EXPECT_EQ(fake->cancels, 1);
}

TEST_F(GlenwickCapture, AFileNamedCameraKeepsTheFolderAwayAndNothingIsSent)
{
    // The marker has to exist before the first Dialog() call, because the dialog makes its Camera
    // folder when it is built. A file with that base name is enough to stop it, whatever its
    // extension.
    QFile marker(QDir(programDir).filePath(QStringLiteral("Camera.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(listener.Listen());
    Dialog().OnImage(SmallPicture());
    Settle();
    EXPECT_EQ(QDir(programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Camera.txt"});
    EXPECT_EQ(listener.connections, 0);
}

TEST_F(GlenwickCapture, APathTooLongForTheMessageIsNotSent)
{
    // Makes programDir 251 characters long: a base path of 40 gives 40, a slash and 210 times p.
    // The Camera folder and the file name then take the full path beyond 256, while each single
    // name stays within what file systems allow.
    programDir = QDir(dirs.path()).filePath(QString(250 - dirs.path().size(), QLatin1Char('p')));
    ASSERT_TRUE(QDir().mkpath(programDir));
    ASSERT_TRUE(listener.Listen());
    Dialog().OnImage(SmallPicture());
    Settle();
    ASSERT_EQ(CapturedFiles().size(), 1);
    // The picture is still saved. Only the message is dropped, as 256 bytes of path leave no room
    // for the terminator.
    EXPECT_GE(QFile::encodeName(CapturedFiles().front()).size(), 256);
    EXPECT_EQ(listener.connections, 0);
    EXPECT_EQ(capture.LinesStartingWith(QStringLiteral("Path too long, not sent ")).size(), 1);
}

TEST(GlenwickWindow, CaptionsAboutBoxAndScreenshot)
{
    QTemporaryDir dir;
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::make_unique<FakeSaneLayer>()), dir.path());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Morvex-内窥镜图像捕获程序v1.1"));
    EXPECT_EQ(dialog.ChooseButton()->text(), QStringLiteral("选择图像设备"));
    EXPECT_FALSE(dialog.CaptureButton()->isEnabled());
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("Camera"))).isDir());
    ASSERT_EQ(dialog.actions().size(), 1);
    EXPECT_EQ(dialog.actions().front()->text(), QStringLiteral("关于 Glenwick(&A)..."));
    QString aboutSeen;
    // The about box is modal and holds trigger() in an event loop of its own. The timer must be
    // set beforehand so that it fires inside that loop, where it reads the box.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        aboutSeen = box->windowTitle();
        for (QLabel *label : box->findChildren<QLabel *>())
            aboutSeen += QLatin1Char('|') + label->text();
        // Closes the box; without the click trigger() would not return.
        box->findChild<QPushButton *>()->click();
    });
    dialog.actions().front()->trigger();
    EXPECT_EQ(aboutSeen, QStringLiteral("关于 Glenwick|Glenwick 1.0 版"));
    dialog.show();
    ASSERT_TRUE(dialog.grab().save(QDir(QStringLiteral(Q8_BUILD_DIR)).filePath(QStringLiteral("camera-capture.png"))));
}

TEST(GlenwickWindow, ChoosingAgainKeepsTheOpenDevice)
{
    QTemporaryDir dir;
    auto layer = std::make_unique<FakeSaneLayer>();
    FakeSaneLayer *fake = layer.get();
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::move(layer)), dir.path());
    // Each choice: the device picked, or empty to cancel the chooser.
    const struct { QString pick; QByteArrayList opened; bool captureEnabled; } steps[] = {
        {QString(), {}, false},
        {QStringLiteral("fake:1"), {"fake:1"}, true},
        {QStringLiteral("fake:0"), {"fake:1"}, true},
    };
    // The steps share one dialog, so each builds on the one before. Cancelling opens nothing, the
    // first pick opens fake:1, and picking fake:0 afterwards adds no further open, with capture
    // still enabled.
    for (const auto &step : steps) {
        // Runs inside the chooser's modal loop, before click() returns, so capturing step by
        // reference holds. Both ways out of it have to end the chooser, or click() would block.
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<CDeviceChooser *>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            if (step.pick.isEmpty()) {
                chooser->reject();
                return;
            }
            EXPECT_TRUE(chooser->Select(step.pick));
            chooser->accept();
        });
        dialog.ChooseButton()->click();
        EXPECT_EQ(fake->opened, step.opened) << qPrintable(step.pick);
        EXPECT_EQ(dialog.CaptureButton()->isEnabled(), step.captureEnabled) << qPrintable(step.pick);
    }
}

TEST(GlenwickWindow, WithoutAnyDeviceTheChooserSaysSo)
{
    QTemporaryDir dir;
    auto layer = std::make_unique<FakeSaneLayer>();
    // Set while layer still owns the fake; after the move below the pointer is empty.
    layer->noDevices = true;
    CTestCapture capture;
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::move(layer)), dir.path());
    dialog.ChooseButton()->click();
    EXPECT_EQ(capture.TakeBoxTexts(), QStringList{QStringLiteral("没有找到图像捕获设备，请连接摄像头或内窥镜后重试！")});
    // The message stands in for the chooser, and nothing modal is left open once click() has
    // returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(dialog.CaptureButton()->isEnabled());
}

namespace {

// SANE's own test backend alone, enabled through a configuration folder of
// ours: one device "test:0" giving a black picture of 20 mm at 127 dpi,
// 100 pixels each way.
bool WriteSaneTestConfig(const QTemporaryDir &config)
{
    QFile dll(config.filePath(QStringLiteral("dll.conf")));
    QFile test(config.filePath(QStringLiteral("test.conf")));
    if (!dll.open(QIODevice::WriteOnly) || !test.open(QIODevice::WriteOnly))
        return false;
    // dll.conf lists the backends SANE loads, here just the one.
    dll.write("test\n");
    // The size follows from 20 mm / 25.4 mm per inch * 127 dots per inch = 100 pixels exactly.
    test.write("number_of_devices 1\nmode Color\ndepth 8\nhand-scanner false\nthree-pass false\n"
               "resolution 127.0\ntest-picture \"Solid black\"\ntl_x 0.0\ntl_y 0.0\nbr_x 20.0\nbr_y 20.0\n");
    // Both files are written out and closed as they go out of scope here, before SANE reads them.
    return true;
}

} // namespace

TEST(GlenwickSane, TestDeviceChosenAndCapturedReachesTheListener)
{
    QTemporaryDir config;
    QTemporaryDir program;
    ASSERT_TRUE(WriteSaneTestConfig(config));
    // Set before the dialog and its SANE layer exist, since SANE takes its configuration folder
    // from the environment.
    qputenv("SANE_CONFIG_DIR", config.path().toLocal8Bit());

    PhotoListener listener;
    ASSERT_TRUE(listener.Listen());
    CGlenwickDlg dialog(std::make_unique<CSaneSource>(std::make_unique<CSaneLibrary>()), program.path());
    QStringList offered;
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<CDeviceChooser *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        for (QPushButton *button : chooser->findChildren<QPushButton *>())
            offered.append(button->text());
        EXPECT_TRUE(chooser->Select(QStringLiteral("test:0")));
        chooser->accept();
    });
    dialog.ChooseButton()->click();
    EXPECT_TRUE(offered.contains(QStringLiteral("确定")));
    // Capture becomes available only with an open device, so this also checks that the real
    // library opened test:0.
    ASSERT_TRUE(dialog.CaptureButton()->isEnabled());
    QTest::qWait(CGlenwickDlg::kTransferGuardMs + 10);
    dialog.CaptureButton()->click();
    const QDir folder(CaptureFolder(program.path()));
    const QStringList files = folder.entryList({QStringLiteral("*.bmp")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage image(folder.filePath(files.front()));
    EXPECT_EQ(image.size(), QSize(100, 100));
    EXPECT_EQ(image.pixel(50, 50), qRgb(0, 0, 0));
    ASSERT_TRUE(listener.WaitForMessages(1));
    ExpectMessageNames(listener.messages.front(), folder.filePath(files.front()));
    // The folder is deleted at the end of this test, so the variable must not go on pointing to
    // it.
    qunsetenv("SANE_CONFIG_DIR");
}

TEST(GlenwickProgram, StartsAndMakesItsFolder)
{
    QTemporaryDir program;
    QTemporaryDir config;
    const QString binary = QDir(program.path()).filePath(QStringLiteral("Glenwick"));
    // The program makes its Camera folder beside its own binary, so a copy runs in a temporary
    // folder and leaves the build folder alone.
    ASSERT_TRUE(QFile::copy(QStringLiteral(Q8_BIN_DIR "/Glenwick"), binary));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The copy no longer lies beside the libraries it was built with, so the loader is told where
    // to find them.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(Q8_BIN_DIR));
    // This folder stays empty, which keeps the machine's own SANE configuration out of the test.
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), config.path());
    process.setProcessEnvironment(env);
    process.start(binary, {});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(QDir(program.path()).filePath(QStringLiteral("Camera"))).isDir(); }, 5000));
    // Gives the program time to fail after making its folder; it must still be running then.
    QTest::qWait(300);
    EXPECT_EQ(process.state(), QProcess::Running);
    process.terminate();
    // Asks politely first and kills only after three seconds, so no process outlives the test.
    if (!process.waitForFinished(3000))
        process.kill();
    process.waitForFinished(3000);
}

// Told a device in GLENWICK_CAPTURE_ONCE, the program takes one picture from
// it, hands it over and ends without its window; a device that does not
// open ends it with a failure and nothing handed over. Its Config.xml's log
// level is read as the other programs read it: level 1 opens its trace file.
TEST(GlenwickProgram, CapturesOnceAndEndsWhenTold)
{
    struct Case {
        const char *device;
        int exitCode;
        qsizetype pictures;
    };
    // The configuration sets up a single test device, test:0, so test:9 is the one that does not
    // open.
    for (const Case &c : {Case{"test:0", 0, 1}, Case{"test:9", 1, 0}}) {
        SCOPED_TRACE(c.device);
        QTemporaryDir program;
        QTemporaryDir config;
        ASSERT_TRUE(WriteSaneTestConfig(config));
        const QString binary = QDir(program.path()).filePath(QStringLiteral("Glenwick"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(Q8_BIN_DIR "/Glenwick"), binary));
        QFile settings(QDir(program.path()).filePath(QStringLiteral("Config.xml")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("<Root><Log><Level>1</Level></Log></Root>");
        // Closing writes the settings out before the program starts and reads them.
        settings.close();
        PhotoListener listener;
        // The listener is up before the program starts, since the program makes its one capture
        // without waiting for the test.
        ASSERT_TRUE(listener.Listen());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(Q8_BIN_DIR));
        env.insert(QStringLiteral("SANE_CONFIG_DIR"), config.path());
        env.insert(QStringLiteral("GLENWICK_CAPTURE_ONCE"), QString::fromLatin1(c.device));
        // Sends the trace file into the temporary folder, where the last check looks for it.
        env.insert(QStringLiteral("XDG_STATE_HOME"), config.filePath(QStringLiteral("state")));
        // Values inherited from the surrounding environment are removed, so that the Config.xml
        // written above sets the log level.
        env.remove(QStringLiteral("Q8_CONFIG_XML"));
        env.remove(QStringLiteral("Q8_TRACE"));
        process.setProcessEnvironment(env);
        process.start(binary, {});
        // The listener answers from this event loop while the program runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const QStringList files = QDir(CaptureFolder(program.path())).entryList({QStringLiteral("*.bmp")}, QDir::Files);
        EXPECT_EQ(files.size(), c.pictures);
        if (c.pictures > 0) {
            ASSERT_TRUE(listener.WaitForMessages(1));
            ExpectMessageNames(listener.messages.front(), QDir(CaptureFolder(program.path())).filePath(files.front()));
        } else {
            EXPECT_TRUE(listener.messages.isEmpty());
        }
        if (process.state() != QProcess::NotRunning)
            process.kill();
        process.waitForFinished(3000);
        // The trace file is expected in both cases, so logging must start even when the device
        // does not open.
        EXPECT_TRUE(QFileInfo::exists(config.filePath(QStringLiteral("state/q8/Glenwick.log"))));
    }
}
