// The receive folder Camera/<patient id>: made at a hand-off, watched every
// half second, its finished images offered to the picture archive one at a
// time on the user-interface thread; what the archive refuses is kept aside
// and told, images left at a patient switch or exit go to their own patient,
// and an exit never waits on a hand-over.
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
        bus.AddHandler(PM_UI_NOTIFY_STICKY, [this](intptr_t a, intptr_t b) {
            notices << QString::fromUtf8(BusArgA<PM_UI_NOTIFY_STICKY>(a)) + u'|' + QString::fromUtf8(BusArgB<PM_UI_NOTIFY_STICKY>(b));
        });
    }
    QString In(const QString &name) const { return QDir(folder).filePath(name); }

    QString folder;
    QStringList notices;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
};

TEST_F(ReceiveFolderTest, ImagesAreImportedAndAnnouncedOtherFilesStay)
{
    ASSERT_TRUE(QFileInfo(folder).isDir());
    for (const char *name : {"x.txt", "readme", ".hidden.jpg"})
        WriteFile(In(QString::fromLatin1(name)));
    WriteFile(In(QStringLiteral("empty.png")), QByteArray());
    WriteFile(In(QStringLiteral("x.JPG")));
    ASSERT_TRUE(WaitUntil([this] { return !acquired.isEmpty(); }));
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
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("a.png"))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("王小明"))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("failed"))) << notices.first().toStdString();
}

TEST_F(ReceiveFolderTest, AnImageStillBeingWrittenIsImportedOnceWhole)
{
    QFile file(In(QStringLiteral("slow.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray chunk(1000, 'x');
    for (int i = 0; i < 8; ++i) {   // a write every 200 ms across several polls
        file.write(chunk);
        file.flush();
        QThread::msleep(200);
        QCoreApplication::processEvents();
        EXPECT_TRUE(imports.isEmpty()) << "offered after " << (i + 1) << " writes";
    }
    file.write(chunk);
    file.close();
    ASSERT_TRUE(WaitUntil([this] { return !imports.isEmpty(); }));
    EXPECT_EQ(importedSizes, QList<qint64>{9000});
    QThread::msleep(1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(imports, QStringList{QStringLiteral("pa %1 slow.jpg").arg(today)});
    EXPECT_FALSE(QFile::exists(In(QStringLiteral("slow.jpg"))));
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

    // An image not yet imported when the patient changes goes to the
    // patient of its folder; one the archive refuses is kept and told.
    SelectPatient(QStringLiteral("pa"), QStringLiteral("王小明"));
    WriteFile(QDir(second).filePath(QStringLiteral("late.bmp")));
    WriteFile(QDir(second).filePath(QStringLiteral("refused.png")));
    pictureIds = {QStringLiteral("p7"), QString()};
    Acquire();
    EXPECT_EQ(imports, (QStringList{QStringLiteral("pb %1 late.bmp").arg(today), QStringLiteral("pb %1 refused.png").arg(today)}));
    EXPECT_FALSE(QFile::exists(QDir(second).filePath(QStringLiteral("late.bmp"))));
    EXPECT_TRUE(QFile::exists(QDir(second).filePath(QStringLiteral("failed/refused.png"))));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("refused.png"))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("李四"))) << notices.first().toStdString();
}

TEST_F(ReceiveFolderTest, ExitDuringAHandOverReturnsAtOnce)
{
    WriteFile(In(QStringLiteral("a.jpg")));
    QThread::msleep(1300);   // settled over two polls, the watcher has posted the file; this thread does not handle it
    QElapsedTimer timer;
    timer.start();
    module->OnHostExit();
    EXPECT_LT(timer.elapsed(), 1000);
    // Imported for its patient at exit, and the queued offer finds it gone.
    EXPECT_EQ(imports, QStringList{QStringLiteral("pa %1 a.jpg").arg(today)});
    EXPECT_FALSE(QFile::exists(In(QStringLiteral("a.jpg"))));
    QCoreApplication::processEvents();
    EXPECT_EQ(imports.size(), 1);
}
