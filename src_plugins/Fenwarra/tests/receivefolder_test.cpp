// The receive folder Camera/<patient id>: made at a hand-off, watched every
// half second, its images offered to the picture archive one at a time on
// the user-interface thread; what the archive refuses is kept aside, and an
// exit never waits on a hand-over.
#include "devicefixture.h"

#include "devicereceiverwnd.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes = "picture")
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace

class ReceiveFolderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        Configure({{QStringLiteral("Device_Type"), QStringLiteral("2")}, {QStringLiteral("Kodak"), FakeProgram(QStringLiteral("k/KODAK.exe"))}});
        Start();
        AddPatient(QStringLiteral("pa"), QStringLiteral("王小明"), QStringLiteral("男"), QStringLiteral("19900102"), QStringLiteral("A1"));
        AddPatient(QStringLiteral("pb"), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("19800102"), QStringLiteral("B1"));
        SelectPatient(QStringLiteral("pa"), QStringLiteral("王小明"));
        Acquire();
        folder = QDir(home.path()).filePath(QStringLiteral("Camera/pa"));
    }
    QString In(const QString &name) const { return QDir(folder).filePath(name); }

    QString folder;
};

TEST_F(ReceiveFolderTest, ImagesAreImportedAndAnnouncedOtherFilesStay)
{
    ASSERT_TRUE(QFileInfo(folder).isDir());
    for (const char *name : {"x.txt", "readme", ".hidden.jpg"})
        WriteFile(In(QString::fromLatin1(name)));
    WriteFile(In(QStringLiteral("empty.png")), QByteArray());
    WriteFile(In(QStringLiteral("x.JPG")));
    ASSERT_TRUE(WaitUntil([this] { return !acquired.isEmpty(); }));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(imports, QStringList{QStringLiteral("pa %1 x.JPG").arg(today)});
    EXPECT_EQ(acquired.first(), qMakePair(requester, QStringLiteral("p1")));
    EXPECT_FALSE(QFile::exists(In(QStringLiteral("x.JPG"))));
    QThread::msleep(1200);   // two more polls: nothing else is offered
    QCoreApplication::processEvents();
    EXPECT_EQ(imports.size(), 1);
    for (const char *name : {"x.txt", "readme", ".hidden.jpg", "empty.png"})
        EXPECT_TRUE(QFile::exists(In(QString::fromLatin1(name)))) << name;
}

TEST_F(ReceiveFolderTest, AnImageTheArchiveRefusesIsMovedAsideOnce)
{
    nextPictureId.clear();
    WriteFile(In(QStringLiteral("a.png")));
    ASSERT_TRUE(WaitUntil([this] { return QFile::exists(In(QStringLiteral("failed/a.png"))); }));
    QThread::msleep(1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(imports.size(), 1);
    EXPECT_TRUE(acquired.isEmpty());
}

TEST_F(ReceiveFolderTest, OneFolderPerPatientAndTheOldOneClearedWithItsImagesKept)
{
    WriteFile(In(QStringLiteral("notes.txt")));
    Acquire();   // the same patient: the same folder, nothing cleared
    EXPECT_TRUE(QFile::exists(In(QStringLiteral("notes.txt"))));
    EXPECT_EQ(module->Receiver()->ReceiveFolder(), folder);

    SelectPatient(QStringLiteral("pb"), QStringLiteral("李四"));
    Acquire();
    EXPECT_FALSE(QFileInfo::exists(folder));
    const QString second = QDir(home.path()).filePath(QStringLiteral("Camera/pb"));
    EXPECT_EQ(module->Receiver()->ReceiveFolder(), second);

    // An image not yet imported when the patient changes is kept aside.
    nextPictureId.clear();
    SelectPatient(QStringLiteral("pa"), QStringLiteral("王小明"));
    WriteFile(QDir(second).filePath(QStringLiteral("late.bmp")));
    Acquire();
    EXPECT_TRUE(QFile::exists(QDir(second).filePath(QStringLiteral("failed/late.bmp"))));
}

TEST_F(ReceiveFolderTest, ExitDuringAHandOverReturnsAtOnce)
{
    WriteFile(In(QStringLiteral("a.jpg")));
    QThread::msleep(800);   // the watcher has posted the file; this thread does not handle it
    QElapsedTimer timer;
    timer.start();
    module->OnHostExit();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_TRUE(QFile::exists(In(QStringLiteral("failed/a.jpg"))));   // cleared at exit, yet kept
    QCoreApplication::processEvents();
    EXPECT_TRUE(imports.isEmpty());
}
