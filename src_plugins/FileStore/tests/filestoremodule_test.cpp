// The module on the test bus: the folder or the attachment service comes
// from Config.xml, and the three messages reach it from any thread.
#include "bus.h"
#include "filestoremodule.h"
#include "kestrovaprocess.h"
#include "servicefilestore.h"
#include "storedbytes.h"
#include "testbus.h"
#include "testcapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

namespace {

class FileStoreModuleTest : public ::testing::Test {
protected:
    // The module with these OFS settings.
    void Load(const QString &ofs)
    {
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("Config.xml"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<Root><OFS>%1</OFS></Root>").arg(ofs).toUtf8());
        file.close();
        qputenv("Q8_CONFIG_XML", config.toUtf8());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("FileStore"))) << bus.LastError().toStdString();
        bus.RunHostInit();
    }
    void TearDown() override
    {
        EXPECT_TRUE(bus.Exit());
        qunsetenv("Q8_CONFIG_XML");
    }

    // Stored on the bus from a worker thread; the key.
    static QString StoreOnBus(const QByteArray &bytes)
    {
        const FILE_BLOB blob{bytes.constData(), static_cast<uint32_t>(bytes.size()), "gif"};
        QString key;
        std::thread worker([&] { BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &key); });
        worker.join();
        return key;
    }
    static QString FetchOnBus(const QString &key)
    {
        QString path = QStringLiteral("stale");
        const QByteArray keyBytes = key.toUtf8();
        BusSend<PM_FILE_FETCH>(CTestBus::BusSend, keyBytes.constData(), &path);
        return path;
    }
    static void DeleteOnBus(const QString &key)
    {
        const QByteArray keyBytes = key.toUtf8();
        BusSend<PM_FILE_DELETE>(CTestBus::BusSend, keyBytes.constData(), 0);
    }
    QString Folder() const { return dir.filePath(QStringLiteral("objects")); }

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
};

TEST_F(FileStoreModuleTest, StoresInTheConfiguredFolderFromAnyThread)
{
    Load(QStringLiteral("<Folder>%1</Folder>").arg(Folder()));
    const QString key = StoreOnBus("GIF89a");
    ASSERT_FALSE(key.isEmpty());
    const QString path = FetchOnBus(key);
    EXPECT_TRUE(path.startsWith(QDir(Folder()).canonicalPath() + QLatin1Char('/'))) << path.toStdString();
    EXPECT_EQ(StoredBytes(path), "GIF89a");

    DeleteOnBus(key);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(FetchOnBus(key).isEmpty());
}

// With the service's address set, a file stored on the bus is kept by the
// service (another workstation reads it) and read here through the cache; a
// service stopped later is told once in a box.
TEST_F(FileStoreModuleTest, StoresThroughTheServiceWhenOneAnswersThere)
{
    CTestCapture capture;
    auto service = std::make_unique<KestrovaProcess>(dir.filePath(QStringLiteral("server")));
    ASSERT_TRUE(service->Serving());
    const QString ofs = QStringLiteral("<Folder>%1</Folder><IP>127.0.0.1:%2</IP><CacheFolder>%3</CacheFolder>");
    Load(ofs.arg(Folder()).arg(service->Port()).arg(dir.filePath(QStringLiteral("cache"))));
    const QString key = StoreOnBus("GIF89a through the service");
    ASSERT_FALSE(key.isEmpty());
    EXPECT_FALSE(QDir(Folder()).exists());
    const QString address = QStringLiteral("127.0.0.1:%1").arg(service->Port());
    EXPECT_EQ(StoredBytes(CServiceFileStore(address, dir.filePath("other"), {}).Fetch(key)),
              "GIF89a through the service");
    EXPECT_TRUE(FetchOnBus(key).startsWith(dir.filePath(QStringLiteral("cache")) + QLatin1Char('/')));
    DeleteOnBus(key);
    EXPECT_TRUE(CServiceFileStore(address, dir.filePath("third"), {}).Fetch(key).isEmpty());

    service.reset();
    EXPECT_TRUE(StoreOnBus("GIF89a").isEmpty());
    EXPECT_TRUE(FetchOnBus(key).isEmpty());
    QCoreApplication::processEvents();
    const QStringList boxes = capture.TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("无法连接图像服务器（" + address)) << boxes[0].toStdString();
}

// This machine's own address where no service ever answered keeps the folder;
// once one answered here, a start while it is down holds the writes (they
// fail and are told) instead of scattering them into the folder, files kept
// in the folder before still show, and the service takes the writes again as
// soon as it is back.
TEST_F(FileStoreModuleTest, AServiceDownAtStartHoldsWritesOnceItHadAnswered)
{
    CTestCapture capture;
    const QString ofs = QStringLiteral("<Folder>%1</Folder><IP>127.0.0.1:%2</IP><CacheFolder>%3</CacheFolder>");
    const int port = FreePort();
    Load(ofs.arg(Folder()).arg(port).arg(dir.filePath(QStringLiteral("cache"))));
    const QString kept = StoreOnBus("GIF89a kept in the folder");
    ASSERT_FALSE(kept.isEmpty()) << "no service ever answered: the folder";
    EXPECT_TRUE(FetchOnBus(kept).startsWith(QDir(Folder()).canonicalPath() + QLatin1Char('/')));
    EXPECT_TRUE(bus.Exit());

    auto service = std::make_unique<KestrovaProcess>(dir.filePath(QStringLiteral("server")), QStringList(), port);
    ASSERT_TRUE(service->Serving());
    Load(ofs.arg(Folder()).arg(port).arg(dir.filePath(QStringLiteral("cache"))));
    const QString served = StoreOnBus("GIF89a through the service");
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(StoredBytes(FetchOnBus(kept)), "GIF89a kept in the folder");
    EXPECT_TRUE(bus.Exit());

    service.reset();
    Load(ofs.arg(Folder()).arg(port).arg(dir.filePath(QStringLiteral("cache"))));
    const QStringList inFolder = QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(StoreOnBus("GIF89a while down").isEmpty());
    EXPECT_EQ(QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), inFolder) << "nothing written beside the service";
    EXPECT_EQ(StoredBytes(FetchOnBus(kept)), "GIF89a kept in the folder");
    QCoreApplication::processEvents();
    const QStringList boxes = capture.TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("无法连接图像服务器（127.0.0.1:%1").arg(port))) << boxes[0].toStdString();

    service = std::make_unique<KestrovaProcess>(dir.filePath(QStringLiteral("server")), QStringList(), port);
    ASSERT_TRUE(service->Serving());
    const QString later = StoreOnBus("GIF89a when back");
    ASSERT_FALSE(later.isEmpty());
    EXPECT_EQ(StoredBytes(CServiceFileStore(QStringLiteral("127.0.0.1:%1").arg(port), dir.filePath("other"), {}).Fetch(later)),
              "GIF89a when back");
}


TEST(FileStoreFolderTest, DefaultsBesideTheProgram)
{
    const QString config = QDir::temp().filePath(QStringLiteral("q8-filestore-none.xml"));
    QFile::remove(config);
    qputenv("Q8_CONFIG_XML", config.toUtf8());
    EXPECT_TRUE(CFileStoreModule::ConfiguredFolder().endsWith(QStringLiteral("/ObjectStorage")));
    EXPECT_TRUE(QDir::isAbsolutePath(CFileStoreModule::ConfiguredFolder()));
    qunsetenv("Q8_CONFIG_XML");
}

} // namespace
