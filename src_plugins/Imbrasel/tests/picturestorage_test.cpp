// A picture file into the real file store: the stored bytes come back, an
// undecodable file stores nothing, and a store folder that cannot be written
// is told to the user with no key.
#include "picturestorage.h"
#include "testbus.h"

#include "messagebox.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// There is no SetUp: the store's folder differs from test to test, so each test calls StartStore
// first. Texts of message boxes are collected in boxes.
class PictureStorageTest : public ::testing::Test {
protected:
    void StartStore(const QString &folder)
    {
        const QString config = dir.filePath(QStringLiteral("Config.xml"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<Root><OFS><Folder>%1</Folder></OFS></Root>").arg(folder).toUtf8());
        // Closed before the module is loaded, so that the whole configuration is on disk when it
        // is read.
        file.close();
        // Set before the module is loaded; it names the configuration that points the store at the
        // folder under test.
        qputenv("Q8_CONFIG_XML", config.toUtf8());
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("FileStore"))) << bus.LastError().toStdString();
        bus.RunHostInit();
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes << request.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        // The answerer holds a pointer to this fixture, so it must be taken off before the fixture
        // goes.
        SetMessageBoxAnswerer(nullptr);
        EXPECT_TRUE(bus.Exit());
        qunsetenv("Q8_CONFIG_XML");
    }

    // The format is given apart from the name, so a file can have an extension in capitals, as
    // a.PNG does.
    QString WritePicture(const QString &name, const char *format)
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QTemporaryDir dir;
    CTestBus &bus = CTestBus::Instance();
    QStringList boxes;
};

TEST_F(PictureStorageTest, StoresAndReportsAFailingStore)
{
    StartStore(dir.filePath(QStringLiteral("objects")));
    const QString png = WritePicture(QStringLiteral("a.PNG"), "PNG");
    QString key;
    QString ext;
    ASSERT_TRUE(PictureStorage::EncodeAndStoreImage(CTestBus::BusSend, png, false, key, ext));
    // The extension comes back as the file name spells it, capitals included, and the key ends
    // with it too.
    EXPECT_EQ(ext, QStringLiteral("PNG"));
    EXPECT_TRUE(key.endsWith(QStringLiteral(".PNG"))) << key.toStdString();
    QString stored;
    // Kept in a variable because the message carries only a pointer into these bytes.
    const QByteArray keyBytes = key.toUtf8();
    BusSend<PM_FILE_FETCH>(CTestBus::BusSend, keyBytes.constData(), &stored);
    QFile original(png);
    QFile copy(stored);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());

    const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_FALSE(PictureStorage::EncodeAndStoreImage(CTestBus::BusSend, broken, true, key, ext));
    // The key still held the value of the first picture, so this shows that a failure clears it
    // and does not just leave it alone.
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << "an undecodable file shows nothing";
}

TEST_F(PictureStorageTest, UnwritableStoreIsToldAndGivesNoKey)
{
    StartStore(QStringLiteral("/proc/1"));   // read-only even for root
    QString key;
    QString ext;
    EXPECT_FALSE(PictureStorage::EncodeAndStoreImage(CTestBus::BusSend, WritePicture(QStringLiteral("b.jpg"), "JPEG"),
                                                     true, key, ext));
    EXPECT_TRUE(key.isEmpty());
    // Exactly one message, unlike the undecodable file, which fails without any.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("图像没有操作成功,请确定您正确安装了文件服务器并且已经配置正确!")});
}

} // namespace
