// The module on the test bus: the folder comes from Config.xml, and the
// three messages reach it from any thread.
#include "bus.h"
#include "filestoremodule.h"
#include "testbus.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>

namespace {

class FileStoreModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("Config.xml"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<Root><OFS><Folder>%1</Folder></OFS></Root>")
                       .arg(dir.filePath(QStringLiteral("objects")))
                       .toUtf8());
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

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
};

TEST_F(FileStoreModuleTest, StoresInTheConfiguredFolderFromAnyThread)
{
    const QByteArray bytes("GIF89a");
    const FILE_BLOB blob{bytes.constData(), static_cast<uint32_t>(bytes.size()), "gif"};
    QString key;
    std::thread worker([&] { BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &key); });
    worker.join();
    ASSERT_FALSE(key.isEmpty());

    QString path;
    const QByteArray keyBytes = key.toUtf8();
    BusSend<PM_FILE_FETCH>(CTestBus::BusSend, keyBytes.constData(), &path);
    EXPECT_TRUE(path.startsWith(QDir(dir.filePath(QStringLiteral("objects"))).canonicalPath() + QLatin1Char('/')))
        << path.toStdString();
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), bytes);

    BusSend<PM_FILE_DELETE>(CTestBus::BusSend, keyBytes.constData(), 0);
    EXPECT_FALSE(QFile::exists(path));
    path = QStringLiteral("stale");
    BusSend<PM_FILE_FETCH>(CTestBus::BusSend, keyBytes.constData(), &path);
    EXPECT_TRUE(path.isEmpty());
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
