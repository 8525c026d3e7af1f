// The store through the attachment service, as two workstations meet it: a
// picture stored at one opens at another with a cache of its own, reads come
// from the cache after the first, and a stopped service is told once and
// never taken for an empty picture.
#include "servicefilestore.h"

#include "kestrovaprocess.h"
#include "storedbytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

class ServiceFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Start();
    }
    void Start()
    {
        service = std::make_unique<KestrovaProcess>(dir.filePath("server"), QStringList(), port);
        port = service->Port();
        ASSERT_TRUE(service->Serving());
    }
    // A workstation with its own cache, counting what it tells the user.
    std::unique_ptr<CServiceFileStore> Workstation(const QString &name)
    {
        return std::make_unique<CServiceFileStore>(QStringLiteral("127.0.0.1:%1").arg(port), dir.filePath(name),
                                                   [this](const QString &text) { told << text; });
    }

    QTemporaryDir dir;
    int port = 0;
    std::unique_ptr<KestrovaProcess> service;
    QStringList told;
};

TEST_F(ServiceFileStoreTest, PictureStoredAtOneWorkstationOpensAtAnother)
{
    const auto xray = Workstation("xray-cache");
    const auto chair = Workstation("chair-cache");
    const QByteArray picture = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(300000, 'p');
    const QString key = xray->Store(picture.constData(), picture.size(), "jpg");
    ASSERT_FALSE(key.isEmpty());
    EXPECT_TRUE(key.endsWith(".jpg")) << key.toStdString();

    const QString atChair = chair->Fetch(key);
    EXPECT_TRUE(atChair.startsWith(dir.filePath("chair-cache") + '/')) << atChair.toStdString();
    EXPECT_EQ(StoredBytes(atChair), picture);

    // Read again from the cache, with the service gone.
    service.reset();
    EXPECT_EQ(chair->Fetch(key), atChair);
    EXPECT_TRUE(told.isEmpty());

    Start();
    EXPECT_TRUE(xray->Delete(key));
    EXPECT_TRUE(xray->Fetch(key).isEmpty());
    EXPECT_TRUE(Workstation("reception-cache")->Fetch(key).isEmpty());
    EXPECT_FALSE(xray->Delete("..\\etc\\passwd"));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(ServiceFileStoreTest, StoppedServiceIsToldOnceUntilItAnswersAgain)
{
    const auto desk = Workstation("desk-cache");
    const QByteArray picture("BM a small bitmap");
    const QString kept = desk->Store(picture.constData(), picture.size(), "bmp");
    ASSERT_FALSE(kept.isEmpty());
    service.reset();

    EXPECT_TRUE(desk->Store(picture.constData(), picture.size(), "bmp").isEmpty());
    EXPECT_TRUE(desk->Fetch("2024\\01\\02\\0123456789ABCDEF0123456789ABCDEF.jpg").isEmpty());
    EXPECT_FALSE(desk->Delete(kept));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("无法连接图像服务器")) << told[0].toStdString();
    EXPECT_EQ(StoredBytes(desk->Fetch(kept)), picture);   // the cache still serves it

    Start();
    EXPECT_FALSE(desk->Store(picture.constData(), picture.size(), "bmp").isEmpty());
    service.reset();
    EXPECT_TRUE(desk->Store(picture.constData(), picture.size(), "bmp").isEmpty());
    EXPECT_EQ(told.size(), 2);
}

TEST(ServiceFileStoreAddress, HostWithTheServicesPortUnlessGiven)
{
    const struct {
        const char *address;
        const char *endpoint;
    } cases[] = {
        {"192.168.1.20", "http://192.168.1.20:8000"},
        {" server.clinic:8100 ", "http://server.clinic:8100"},
        {"[fd00::20]:8100", "http://[fd00::20]:8100"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CServiceFileStore::EndpointOf(c.address), c.endpoint) << c.address;
}

} // namespace
