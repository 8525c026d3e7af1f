// The watched folder: only picture files that held still for a pass are
// taken, and only for a current patient; a file is deleted after its row is
// in, and one that will not delete is not taken again, also after a
// restart. A picture the store
// does not take waits for the patient current when it arrived, also across a
// restart of the watcher; a file that is not a picture is moved aside.
#include "imbraselfixture.h"

#include "configxml.h"
#include "kestrovaprocess.h"
#include "picturesettings.h"
#include "picturewaiting.h"
#include "picturewatcher.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

class PictureWatcherTest : public ImbraselFixture {
protected:
    QString Watched() const { return dir.filePath(QStringLiteral("watched")); }
    int Rows() { return db.Value(QStringLiteral("select count(*) from picture")).toInt(); }
    void UseWatched(const QString &autoPath)
    {
        PictureSettings settings;
        settings.autoPath = autoPath;
        PictureSettings::SetCurrent(settings);
    }
};

TEST_F(PictureWatcherTest, TakesSettledPictureFilesOnly)
{
    Start();
    UseWatched(Watched());
    const QString taken = WritePicture(QStringLiteral("watched/A.JPG"), "JPEG");
    const QStringList staying = {WritePicture(QStringLiteral("watched/b.jpe"), "JPEG"), WriteBytes(QStringLiteral("watched/empty.jpg"), QByteArray())};
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("watched/sub.jpg"))));
    CPictureWatcher watcher(CTestBus::BusSend);

    EXPECT_FALSE(watcher.RunPass()) << "nobody current";
    EXPECT_FALSE(watcher.RunPass());
    EXPECT_TRUE(QFile::exists(taken));
    watcher.SetPatient({QString::fromLatin1(kPatient), QStringLiteral("王小明")});
    EXPECT_TRUE(watcher.RunPass());
    EXPECT_TRUE(QFile::exists(taken)) << "first seen: it may still be written";
    EXPECT_TRUE(watcher.RunPass());
    EXPECT_FALSE(QFile::exists(taken));
    EXPECT_EQ(db.Rows(QStringLiteral("select owner,ext from picture")),
              (QList<QStringList>{{QString::fromLatin1(kPatient), QStringLiteral("jpg")}}));
    for (const QString &path : staying)
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("watched/sub.jpg"))).isDir());
}

TEST_F(PictureWatcherTest, AGrowingFileWaitsAndAnUndeletableOneIsTakenOnce)
{
    Start();
    UseWatched(Watched() + QStringLiteral("/*.png"));
    SetCurrentPatient(QString::fromLatin1(kPatient));
    const QString growing = WritePicture(QStringLiteral("watched/g.png"), "PNG", QSize(20, 20));
    const QString stuck = WritePicture(QStringLiteral("watched/s.png"), "PNG");
    WritePicture(QStringLiteral("watched/other.jpg"), "JPEG");   // not of the pattern
    CPictureWatcher watcher(CTestBus::BusSend);
    watcher.SetPatient({QString::fromLatin1(kPatient), QStringLiteral("王小明")});
    watcher.removeFile = [stuck](const QString &path) {
        return QFileInfo(path).fileName() != QFileInfo(stuck).fileName() && QFile::remove(path);
    };

    watcher.RunPass();
    WritePicture(QStringLiteral("watched/g.png"), "PNG", QSize(200, 200));   // still being written
    watcher.RunPass();
    EXPECT_TRUE(QFile::exists(growing));
    EXPECT_EQ(Rows(), 1) << "only the settled one";
    watcher.RunPass();
    EXPECT_FALSE(QFile::exists(growing));
    for (int pass = 0; pass < 3; ++pass)
        watcher.RunPass();
    EXPECT_EQ(Rows(), 2) << "the undeletable file is not imported again";
    EXPECT_TRUE(WaitingPictures::List(Watched()).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("watched/other.jpg"))));

    // The next start finds it kept with what was imported: no second row for one file.
    CPictureWatcher restarted(CTestBus::BusSend);
    restarted.SetPatient({QString::fromLatin1(kPatient), QStringLiteral("王小明")});
    restarted.removeFile = watcher.removeFile;
    for (int pass = 0; pass < 3; ++pass)
        restarted.RunPass();
    EXPECT_EQ(Rows(), 2);
    // A later picture of the same name is a picture of its own.
    const QString again = WritePicture(QStringLiteral("watched/s.png"), "PNG", QSize(30, 30));
    restarted.removeFile = [](const QString &path) { return QFile::remove(path); };
    for (int pass = 0; pass < 3; ++pass)
        restarted.RunPass();
    EXPECT_FALSE(QFile::exists(again));
    EXPECT_EQ(Rows(), 3);
}

// The module's own watcher on its thread: the row and its announcement and
// log row, which leave from the interface thread.
TEST_F(PictureWatcherTest, TheModuleWatchesTheConfiguredFolder)
{
    ASSERT_TRUE(QDir().mkpath(Watched()));
    Start({{QStringLiteral("AutoPath"), Watched()}});
    SetCurrentPatient(QString::fromLatin1(kPatient));
    const QString dropped = WritePicture(QStringLiteral("watched/x.png"), "PNG");
    EXPECT_TRUE(RunEventsUntilHolds([&] { return !QFile::exists(dropped); }));
    EXPECT_TRUE(RunEventsUntilHolds([&] { return !fakes.sent.isEmpty(); }));
    EXPECT_EQ(db.Value(QStringLiteral("select ext from picture")), QStringLiteral("jpg"));
    EXPECT_TRUE(RunEventsUntilHolds([&] { return db.Value(QStringLiteral("select count(*) from operlog where oper='新增'")) == QStringLiteral("1"); }));
}

// The interface thread switches patients all the time while the module's
// watcher runs its passes: each pass takes one whole copy, so every picture
// dropped meanwhile belongs to one of the two patients, whole.
TEST_F(PictureWatcherTest, SwitchingPatientsWhileTheWatcherRunsHandsItCopies)
{
    ASSERT_TRUE(QDir().mkpath(Watched()));
    Start({{QStringLiteral("AutoPath"), Watched()}});
    QStringList dropped;
    for (int i = 0; i < 3; ++i)
        dropped << WritePicture(QStringLiteral("watched/s%1.png").arg(i), "PNG");
    const QStringList patients{QString::fromLatin1(kPatient), QString::fromLatin1(kOtherPatient), QString()};
    int switches = 0;
    EXPECT_TRUE(RunEventsUntilHolds([&] {
        SetCurrentPatient(patients[switches++ % patients.size()]);
        return std::none_of(dropped.begin(), dropped.end(), [](const QString &path) { return QFile::exists(path); })
               && WaitingPictures::List(Watched()).isEmpty();
    }));
    const QString owners = db.Value(QStringLiteral("select count(*) from picture where owner in ('%1','%2')").arg(patients[0], patients[1]));
    EXPECT_EQ(owners, QStringLiteral("3"));
}

// 王小明 current while the attachment service is stopped: his picture waits
// in his folder and the user is told; 欧阳娜 current from then on, also after
// a restart of the watcher, and the service back: the picture is his.
TEST_F(PictureWatcherTest, APictureTheStoreDidNotTakeWaitsForItsOwner)
{
    auto service = std::make_unique<KestrovaProcess>(dir.filePath(QStringLiteral("server")));
    ASSERT_TRUE(service->Serving());
    const int port = service->Port();
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("OFS"), {{QStringLiteral("IP"), QStringLiteral("127.0.0.1:%1").arg(port)},
                                                           {QStringLiteral("CacheFolder"), dir.filePath(QStringLiteral("cache"))}}));
    Start();
    UseWatched(Watched());
    service.reset();
    const PATIENT_ID_NAME wang{QString::fromLatin1(kPatient), QStringLiteral("王小明")};
    const PATIENT_ID_NAME ouyang{QString::fromLatin1(kOtherPatient), QStringLiteral("欧阳娜")};
    QStringList told;
    {
        CPictureWatcher watcher(CTestBus::BusSend);
        watcher.notify = [&told](const QString &text) { told << text; };
        watcher.retryMs = 0;
        watcher.SetPatient(wang);
        WritePicture(QStringLiteral("watched/x.png"), "PNG");
        watcher.RunPass();
        watcher.RunPass();
        watcher.SetPatient(ouyang);
        for (int pass = 0; pass < 3; ++pass)
            watcher.RunPass();
    }
    EXPECT_EQ(Rows(), 0);
    const QList<WaitingPictures::Waiting> waiting = WaitingPictures::List(Watched());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].ownerId, wang.id);
    EXPECT_EQ(waiting[0].ownerName, wang.name);
    ASSERT_EQ(told.size(), 1) << "told once, not at every retry";
    EXPECT_TRUE(told[0].contains(QStringLiteral("王小明：x.png"))) << told[0].toStdString();
    EXPECT_TRUE(RunEventsUntilHolds([&] { return boxes.join(QString()).contains(QStringLiteral("无法连接图像服务器")); }));

    service = std::make_unique<KestrovaProcess>(dir.filePath(QStringLiteral("server")), QStringList(), port);
    ASSERT_TRUE(service->Serving());
    CPictureWatcher restarted(CTestBus::BusSend);
    restarted.notify = [&told](const QString &text) { told << text; };
    restarted.SetPatient(ouyang);
    restarted.RunPass();
    EXPECT_EQ(db.Rows(QStringLiteral("select owner from picture")), (QList<QStringList>{{wang.id}}));
    EXPECT_TRUE(WaitingPictures::List(Watched()).isEmpty());
    EXPECT_EQ(told.size(), 1);
}

// A file named like a picture that does not decode is moved aside and told
// whoever is current; it is not tried again.
TEST_F(PictureWatcherTest, AFileThatIsNotAPictureIsMovedAsideAndTold)
{
    Start();
    UseWatched(Watched());
    const struct {
        const char *name;
        QByteArray bytes;
    } files[] = {{"notes.jpg", "not a picture at all"}, {"cut.png", QByteArray("\x89PNG\r\n\x1a\n", 8)}};
    for (const auto &file : files)
        WriteBytes(QStringLiteral("watched/") + QString::fromLatin1(file.name), file.bytes);
    CPictureWatcher watcher(CTestBus::BusSend);
    QStringList told;
    watcher.notify = [&told](const QString &text) { told << text; };
    watcher.SetPatient({QString::fromLatin1(kPatient), QStringLiteral("王小明")});
    for (int pass = 0; pass < 3; ++pass)
        watcher.RunPass();
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(told.size(), 1);
    for (const auto &file : files) {
        const QString name = QString::fromLatin1(file.name);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("watched/") + name)));
        EXPECT_TRUE(QFile::exists(QDir(Watched()).filePath(QString::fromUtf8(WaitingPictures::kAsideFolder) + QLatin1Char('/') + name)));
        EXPECT_TRUE(told[0].contains(name)) << told[0].toStdString();
    }
}

TEST(PictureWatcherPath, FolderAndPattern)
{
    const struct {
        QString autoPath, folder, pattern;
    } cases[] = {
        {QStringLiteral("/tmp"), QStringLiteral("/tmp"), QStringLiteral("*")},
        {QStringLiteral("/no/such/*.jpg"), QStringLiteral("/no/such"), QStringLiteral("*.jpg")},
        {QString(), QString(), QStringLiteral("*")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CPictureWatcher::FolderOf(c.autoPath), c.folder) << c.autoPath.toStdString();
        EXPECT_EQ(CPictureWatcher::PatternOf(c.autoPath), c.pattern) << c.autoPath.toStdString();
    }
}

} // namespace
