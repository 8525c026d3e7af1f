// The camera request: Glenwick started beside the program, the local socket
// Q8_TWAIN_PHOTO listened on, and each picture it hands over imported for
// the patient of the request through the receive folder's import.
#include "devicefixture.h"

#include "camerareceiver.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

namespace {

// Glenwick's side of one hand-over: the path NUL-padded to 256 bytes.
bool HandOver(const QByteArray &path)
{
    // This side works without an event loop: every step below blocks for at most a second. With
    // nobody listening, the connect fails and the function returns false.
    QLocalSocket socket;
    socket.connectToServer(QString::fromLatin1(CCameraReceiver::kPipeName));
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray message = path;
    // A shorter path is filled up with NULs, and a path longer than kMessageBytes would be cut
    // here.
    message.resize(CCameraReceiver::kMessageBytes, '\0');
    socket.write(message);
    // True means the bytes left this end, not that the picture was imported, so the tests wait for
    // the import separately.
    const bool written = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return written;
}

} // namespace

// Two patients are stored and pa is selected, so a test can switch to pb and see whether an import
// follows the request or the current selection.
class CameraTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        // The socket lives in the temporary folder: this test's own, never another run's.
        oldTemp = qgetenv("TMPDIR");
        // On Unix, Qt places a local socket with a plain name in the temporary folder, which it
        // reads from TMPDIR. It is therefore changed before the module starts, and HandOver finds
        // the same socket through it.
        qputenv("TMPDIR", home.path().toLocal8Bit());
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("9")}});
        Start();
        AddPatient(QStringLiteral("pa"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A1"));
        AddPatient(QStringLiteral("pb"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("19800102"), QStringLiteral("B1"));
        SelectPatient(QStringLiteral("pa"), QStringLiteral("王小明"));
        camera = QDir(home.path()).filePath(QStringLiteral("Camera"));
        // Picture opens files in this folder, and QFile::open does not make missing folders.
        QDir().mkpath(camera);
    }
    void TearDown() override
    {
        // The module is destroyed while TMPDIR still points at the folder its socket was made in;
        // the variable is put back afterwards.
        DeviceTest::TearDown();
        // A null value means the variable was not set at all, which differs from set but empty, so
        // it is removed again rather than set to "".
        if (oldTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
    }
    // The file is closed and flushed when the QFile goes out of scope, before the caller can hand
    // the path over. The contents need not be a real bitmap, as the fixture's import handler looks
    // at just the name and size.
    QString Picture(const QString &name)
    {
        const QString path = QDir(camera).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BM picture");
        return path;
    }

    QByteArray oldTemp;
    QString camera;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
};

TEST_F(CameraTest, EachHandedOverPictureIsImportedForThePatientOfTheRequest)
{
    const QString glenwick = FakeProgram(QStringLiteral("Glenwick"));
    module->OnXrayAcquire(requester, CCameraReceiver::kCameraSource);
    // An empty list means started without arguments; a program that did not start would give "(not
    // started)" instead.
    EXPECT_EQ(StartedWith(glenwick), QStringList());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    ASSERT_TRUE(module->Camera()->IsListening());

    SelectPatient(QStringLiteral("pb"), QStringLiteral("李四"));   // later pictures still belong to the request's patient
    const QString first = Picture(QStringLiteral("100.bmp"));
    const QString second = Picture(QStringLiteral("101.bmp"));
    ASSERT_TRUE(HandOver(QFile::encodeName(first)));
    ASSERT_TRUE(HandOver(QFile::encodeName(second)));
    // WaitUntil processes events, which lets the receiver read the socket and send the imports.
    ASSERT_TRUE(WaitUntil([this] { return imports.size() == 2; })) << imports.join(u'|').toStdString();
    EXPECT_EQ(imports, (QStringList{QStringLiteral("pa %1 100.bmp").arg(today), QStringLiteral("pa %1 101.bmp").arg(today)}));
    // Asserted, not just expected, because first() on an empty list is not allowed.
    ASSERT_EQ(acquired.size(), 2);
    EXPECT_EQ(acquired.first().first, requester);
    // A picture is removed from the Camera folder once it has been imported.
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));

    // A path outside Glenwick's folder is neither imported nor removed.
    const QString elsewhere = QDir(home.path()).filePath(QStringLiteral("notes.bmp"));
    QFile other(elsewhere);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(HandOver(QFile::encodeName(elsewhere)));
    // This path begins with the Camera folder but climbs out to the same notes.bmp, so comparing
    // the beginnings of the paths would not be enough to refuse it.
    ASSERT_TRUE(HandOver(QFile::encodeName(camera) + "/../notes.bmp"));
    QElapsedTimer waited;
    waited.start();
    // Events run for 300 ms so that a wrong import has time to show up before the count is
    // checked.
    WaitUntil([&waited] { return waited.elapsed() > 300; });
    EXPECT_EQ(imports.size(), 2);
    EXPECT_TRUE(QFile::exists(elsewhere));

    module->OnHostExit();
    EXPECT_FALSE(module->Camera()->IsListening());
}

TEST_F(CameraTest, ARunningCaptureProgramIsNotStartedAgain)
{
    const QString glenwick = QDir(home.path()).filePath(QStringLiteral("Glenwick"));
    QFile script(glenwick);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each start appends a line to Glenwick.runs, and the process then stays alive for 2 seconds
    // so that the second request finds it running.
    script.write("#!/bin/sh\necho started >> \"$0.runs\"\nexec sleep 2\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    module->OnXrayAcquire(requester, CCameraReceiver::kCameraSource);
    // The first start must have left its line before the second request is made, or the count at
    // the end would prove nothing.
    ASSERT_TRUE(WaitUntil([&glenwick] { return QFile::exists(glenwick + QStringLiteral(".runs")); }));
    SelectPatient(QStringLiteral("pb"), QStringLiteral("李四"));
    module->OnXrayAcquire(requester, CCameraReceiver::kCameraSource);
    ASSERT_TRUE(HandOver(QFile::encodeName(Picture(QStringLiteral("7.bmp")))));
    ASSERT_TRUE(WaitUntil([this] { return !imports.isEmpty(); }));
    EXPECT_EQ(imports, QStringList{QStringLiteral("pb %1 7.bmp").arg(today)});   // the latest request's patient
    QFile runs(glenwick + QStringLiteral(".runs"));
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    // One line, although there were two requests; a second start would have added another.
    EXPECT_EQ(runs.readAll(), QByteArray("started\n"));
}

TEST_F(CameraTest, WithoutTheCaptureProgramTheButtonSaysSo)
{
    module->OnXrayAcquire(requester, CCameraReceiver::kCameraSource);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("没有找到图像捕获程序%1，不能使用摄像头！").arg(QDir(home.path()).filePath(QStringLiteral("Glenwick")))});
    EXPECT_FALSE(module->Camera()->IsListening());
    // Without a patient nothing is started and the user is asked to choose one first.
    boxes.clear();
    FakeProgram(QStringLiteral("Glenwick"));
    // An empty id stands for no patient selected. Glenwick exists by now, so the missing patient
    // is what stops the request.
    SelectPatient(QString(), QString());
    module->OnXrayAcquire(requester, CCameraReceiver::kCameraSource);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("请选择一个患者！")});
    EXPECT_FALSE(module->Camera()->IsListening());
    EXPECT_TRUE(NeverStarted(QDir(home.path()).filePath(QStringLiteral("Glenwick"))));
}
