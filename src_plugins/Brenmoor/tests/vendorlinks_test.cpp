// The queue-ticket and insurance links against fake vendor libraries: the
// debug lines when a library or a function is missing or refuses, the retry
// limit of a ticket request, and a working folder that stays as it was.
#include "insurancelink.h"
#include "queueticketlink.h"

#include "configxml.h"
#include "testcapture.h"
#include "xmldomopt.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// The build passes this folder in as a string literal; the tests append /queue, /queue-noconnect
// or /insurance to pick the fake they need.
const QString kFakes = QStringLiteral(Q8_VENDOR_FAKES);

class VendorLinksTest : public ::testing::Test {
protected:
    // Gives each test a configuration file holding nothing but its root element. AddQueueNode
    // loads that file before changing it, so it must exist on disk first.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("Q8_CONFIG_XML", QFile::encodeName(dir.filePath("Config.xml")));
        CXmlDomOpt xml;
        xml.CreateDocument(dir.filePath("Config.xml"));
        xml.CreateRoot("Root");
        ASSERT_TRUE(xml.SaveFile());
    }

    // Stops the link before the test's own handle is closed, so the fake stays mapped while the
    // link still calls into it. The static counters of the fake start afresh only once the last
    // handle is gone.
    void TearDown() override
    {
        QueueTicket::Stop();
        if (fake)
            dlclose(fake);
        qunsetenv("Q8_CONFIG_XML");
    }

    void AddQueueNode(const QString &connection, const QString &attributes)
    {
        CXmlDomOpt xml;
        ASSERT_TRUE(xml.LoadFile(dir.filePath("Config.xml")));
        xml.AddRootChild("QJZ");
        xml.SetValue(connection, "QJZ");
        if (!attributes.isEmpty())
            xml.SetAttributes(attributes, "QJZ");
        ASSERT_TRUE(xml.SaveFile());
    }

    void UseLibrary(const char *key, const QString &path)
    {
        ASSERT_TRUE(WriteConfigValues("Libraries", {{QLatin1String(key), path}}));
    }

    // The fake the link loaded, kept mapped so that its counters outlive the link's unload.
    template <typename F>
    F Fake(const char *name)
    {
        // RTLD_NOLOAD yields a handle only for a library that is already mapped, so this never
        // loads the fake on the link's behalf. The first call must come before Stop, while the
        // link still holds it.
        if (!fake)
            fake = dlopen(QFile::encodeName(kFakes + "/queue/QQSExport.so").constData(), RTLD_NOW | RTLD_NOLOAD);
        return fake ? reinterpret_cast<F>(dlsym(fake, name)) : nullptr;
    }

    QTemporaryDir dir;
    CTestCapture capture;
    void *fake = nullptr;
};

TEST_F(VendorLinksTest, QueueLinkIsOnlyUsedWithItsNodeAndReportsAMissingLibraryOrFunction)
{
    QueueTicket::Start();
    EXPECT_FALSE(QueueTicket::IsLoaded());
    EXPECT_TRUE(capture.Lines().isEmpty());

    AddQueueNode("192.168.1.9:8000", "");
    QueueTicket::Start();   // nothing at the default place beside the program
    EXPECT_FALSE(QueueTicket::IsLoaded());
    EXPECT_FALSE(QueueTicket::OnlyFirst());
    EXPECT_EQ(capture.Lines(), QStringList{"TOLV:LoadLibrary(QQSExport.dll)失败!"});
    EXPECT_FALSE(QueueTicket::RegisterPatient("王五", true, 1));

    capture.Clear();
    // This build of the fake has no qqsConnect. The link still counts as loaded, and since the
    // line ends in an error code only its beginning is compared.
    UseLibrary("QQSExport", kFakes + "/queue-noconnect/QQSExport.so");
    QueueTicket::Start();
    EXPECT_TRUE(QueueTicket::IsLoaded());
    ASSERT_EQ(capture.LinesStartingWith("TOLV:得到连接函数地址失败，代码：").size(), 1);
}

TEST_F(VendorLinksTest, TicketRequestIsTriedAtMostThreeTimes)
{
    AddQueueNode("192.168.1.9:8000", "OnlyFirst=1");
    UseLibrary("QQSExport", kFakes + "/queue/QQSExport.so");
    QueueTicket::Start();
    ASSERT_TRUE(QueueTicket::IsLoaded());
    EXPECT_TRUE(QueueTicket::OnlyFirst());
    EXPECT_EQ(QString::fromUtf8(Fake<const char *(*)()>("fake_qqs_connection")()), "192.168.1.9:8000");
    auto set = Fake<void (*)(int, int, int)>("fake_qqs_set");
    auto registrations = Fake<int (*)()>("fake_qqs_registrations");
    ASSERT_TRUE(set && registrations);

    // With 2 refusals the calls return 7, 7 and 0, so the ticket is issued at the third. With 3 or
    // 5 the third call still returns 7 and no fourth follows.
    const struct {
        int refusals;
        bool issued;
        int calls;
    } cases[] = {{0, true, 1}, {2, true, 3}, {3, false, 3}, {5, false, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refusals);
        capture.Clear();
        set(0, c.refusals, 7);
        // fake_qqs_set does not reset the call counter, so each case compares the growth since
        // this point.
        const int before = registrations();
        EXPECT_EQ(QueueTicket::RegisterPatient("王五", true, 2), c.issued);
        EXPECT_EQ(registrations() - before, c.calls);
        QStringList lines(c.calls, "TOLV:请求叫号操作返回:7");
        if (c.issued)
            lines.last() = "TOLV:请求叫号操作返回:0";
        EXPECT_EQ(capture.Lines(), lines);
    }
    // After the department, the name and 1 for male come a4 = -1, a5 to a10 = 0 and a11 = 1; the
    // closing 2 is the business number given to RegisterPatient.
    EXPECT_EQ(QString::fromUtf8(Fake<const char *(*)()>("fake_qqs_last_args")()), "口腔科|王五|1|-1|0|0|0|0|0|0|1|2");

    QueueTicket::Stop();
    EXPECT_FALSE(QueueTicket::IsLoaded());
    EXPECT_EQ(Fake<int (*)()>("fake_qqs_disconnects")(), 1);
}

TEST_F(VendorLinksTest, RefusedConnectionKeepsTheLibraryLoaded)
{
    AddQueueNode("x", "");
    UseLibrary("QQSExport", kFakes + "/queue/QQSExport.so");
    // Loaded here ahead of the link, because the answer of qqsConnect must be set before Start
    // calls it. The link then gets the same mapping and with it the 5 set below.
    fake = dlopen(QFile::encodeName(kFakes + "/queue/QQSExport.so").constData(), RTLD_NOW);
    ASSERT_TRUE(fake);
    reinterpret_cast<void (*)(int, int, int)>(dlsym(fake, "fake_qqs_set"))(5, 0, 0);
    QueueTicket::Start();
    EXPECT_TRUE(QueueTicket::IsLoaded());
    EXPECT_EQ(capture.Lines(), QStringList{"TOLV:连接叫号服务器失败，代码：5"});
}

TEST_F(VendorLinksTest, InsuranceFailuresAreDebugLinesAndTheWorkingFolderStays)
{
    const QString before = QDir::currentPath();
    // Unlike the queue library's entry, this one names a folder. One that does not exist brings
    // out the loading error.
    UseLibrary("HZSiInterface", dir.filePath("no-such-folder"));
    InsuranceLink::Start();
    ASSERT_EQ(capture.Lines().size(), 1);
    EXPECT_TRUE(capture.Lines()[0].startsWith("加载HZSiInterface.dll失败！error:"));
    EXPECT_TRUE(capture.Lines()[0].endsWith(" TOLV.Error"));

    capture.Clear();
    UseLibrary("HZSiInterface", kFakes + "/insurance");
    InsuranceLink::Start();
    EXPECT_EQ(capture.Lines(), QStringList{"HZSiInterface.dll初始化失败：医保服务未配置 TOLV.Error"});
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace
