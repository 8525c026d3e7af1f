// Loading real module files: refusal in PM_HOST_INIT, missing exports,
// missing files and the workstation messaging module rule.
#include "messagebus.h"
#include "messagebox.h"
#include "pluginloader.h"
#include "profilefile.h"
#include "testprobe.h"
#include "trace.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The trace sink is a free function, so its lines are kept outside the fixture and have to be
// cleared before each test.
QStringList traced;
void CaptureTrace(const QString &line) { traced.append(line); }

class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus is one object for the whole process, so whatever an earlier test registered must
        // go first.
        MessageBus::instance().reset();
        traced.clear();
        SetTraceSink(CaptureTrace);
        boxes.clear();
        SetMessageBoxAnswerer([this](const MessageBoxRequest &r) {
            boxes.append(r.text);
            return QMessageBox::Ok;
        });
    }
    // Modules that a test left loaded are freed while the bus still lists them, and only then is
    // it reset. The answerer must be removed here because its lambda holds a pointer to this
    // fixture, which is destroyed right afterwards.
    void TearDown() override
    {
        for (MODULE_HANDLE m : MessageBus::instance().loadedModules())
            MessageBus::freeModule(m);
        MessageBus::instance().reset();
        SetTraceSink(nullptr);
        SetMessageBoxAnswerer({});
    }

    PluginLoader::Result load(const QByteArray &ini)
    {
        QFile file(dir.filePath("Plugin.ini"));
        file.open(QIODevice::WriteOnly);
        file.write(ini);
        // Closing writes out the buffered bytes, so the profile opened next finds the whole text.
        file.close();
        profile = std::make_unique<CProfileFile>(dir.filePath("Plugin.ini"));
        loader = std::make_unique<PluginLoader>(*profile, QStringLiteral(Q8_TEST_PLUGIN_DIR "/"));
        return loader->loadAll(&MessageBus::BusRegister, &MessageBus::BusSend);
    }

    static int ask(int id)
    {
        // If no handler answers, the -1 stays, which sets a missing module apart from a count of
        // 0.
        int out = -1;
        MessageBus::BusSend(id, 0, reinterpret_cast<intptr_t>(&out));
        return out;
    }

    static bool stillMapped(const char *file)
    {
        // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the
        // process. That handle counts as one more reference, so without the dlclose the probe
        // itself would keep the module mapped.
        void *h = dlopen((QByteArray(Q8_TEST_PLUGIN_DIR "/") + file).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<CProfileFile> profile;
    std::unique_ptr<PluginLoader> loader;
    QStringList boxes;
};

TEST_F(PluginLoaderTest, RefusingModuleIsUnloadedAndGetsNoFurtherMessage)
{
    ASSERT_EQ(load("[num]\ncount=2\n[load]\n1=TestRefuser.so\n2=TestRecorder.so\n"),
              PluginLoader::Result::Loaded);
    ASSERT_EQ(MessageBus::instance().loadedModules().size(), 2u);

    // The function passed in is what unloads a module that clears its flag during PM_HOST_INIT.
    MessageBus::instance().runHostInit(&MessageBus::freeModule);

    EXPECT_EQ(MessageBus::instance().loadedModules().size(), 1u);
    EXPECT_FALSE(stillMapped("TestRefuser.so"));
    MessageBus::BusSend(TEST_MSG_PING, 0, 0);
    EXPECT_EQ(ask(TEST_MSG_PING_COUNT), 1);   // only the recorder answers (the refuser would say 1001)
    EXPECT_TRUE(traced.filter(QString::fromUtf8("TOLV:因初始化失败而卸载插件，模块号:")).size() == 1);
    // An entry left behind by the unloaded module would point into code that is no longer mapped,
    // so each owner must be the one module that remains.
    for (const BUS_HANDLER_ENTRY &e : MessageBus::instance().handlers())
        EXPECT_EQ(e.owner, MessageBus::instance().loadedModules().front());
}

TEST_F(PluginLoaderTest, ModuleListedTwiceIsBoundTwice)
{
    // Both loads share one copy of the library and its counters, yet each registers its handlers.
    // One ping therefore runs OnPing twice and the count is 2. The odd capitals in the section,
    // key and file names show that case is ignored, as the version is still found under
    // TestRecorder.so.
    load("[NUM]\nCount=2\n[load]\n1=TestRecorder.so\n2=TestRecorder.so\n[version]\ntestrecorder.so=7\n");
    MessageBus::instance().runHostInit(&MessageBus::freeModule);
    EXPECT_EQ(MessageBus::instance().loadedModules().size(), 2u);
    MessageBus::BusSend(TEST_MSG_PING, 0, 0);
    EXPECT_EQ(ask(TEST_MSG_PING_COUNT), 2);
    EXPECT_EQ(loader->versionTable().value("TestRecorder.so"), 7);
}

TEST_F(PluginLoaderTest, ExitTellsEveryModuleThenFreesEachLoadWithNothingLeftMapped)
{
    load("[num]\ncount=2\n[load]\n1=TestRecorder.so\n2=TestRecorder.so\n");
    MessageBus::instance().runHostInit();
    int exitsSeen = -1;
    // The count is taken from inside the exit sequence, since the module can no longer be asked
    // once it is freed. Seeing 2 means that both module handlers ran before this host handler.
    MessageBus::instance().registerHostHandler(PM_HOST_EXIT, [&](intptr_t, intptr_t) { exitsSeen = ask(TEST_MSG_EXIT_COUNT); });

    EXPECT_TRUE(MessageBus::instance().exit().isEmpty());
    EXPECT_EQ(exitsSeen, 2);
    // Two loads hold two references, so a single close too few would leave the library mapped.
    EXPECT_FALSE(stillMapped("TestRecorder.so"));
    EXPECT_TRUE(MessageBus::instance().loadedModules().empty());
    EXPECT_TRUE(MessageBus::instance().handlers().empty());
}

TEST_F(PluginLoaderTest, BadEntriesAreSkippedAndStillVersioned)
{
    // Entry 1 is empty and entries 4 and 6 do not exist, yet entry 5 is loaded, so gaps do not end
    // the loop. Gaps are not reported as failures either: only entries 2 and 3 are in
    // failedModules.
    const auto result = load("[num]\ncount=6\n[load]\n1=\n2=Missing.so\n3=TestNoExport.so\n5=TestRecorder.so\n"
                             "[version]\nMissing.so=3\n");
    EXPECT_EQ(result, PluginLoader::Result::Loaded);
    EXPECT_EQ(MessageBus::instance().loadedModules().size(), 1u);
    EXPECT_FALSE(stillMapped("TestNoExport.so"));
    EXPECT_EQ(loader->versionTable().value("Missing.so"), 3);
    // This file has no line under [version] and is still in the table; only the empty name is kept
    // out.
    EXPECT_TRUE(loader->versionTable().contains("TestNoExport.so"));
    EXPECT_FALSE(loader->versionTable().contains(""));
    EXPECT_EQ(traced.filter(QString::fromUtf8("TOLV:插件TestNoExport.so中未找到入口函数(PluginInterface)")).size(), 1);
    EXPECT_EQ(traced.filter(QString::fromUtf8("失败，错误号:")).size(), 1);
    EXPECT_TRUE(boxes.isEmpty()) << "the loader itself shows nothing: the host tells once";
    // The user is told which listed modules did not load.
    ASSERT_EQ(loader->failedModules().size(), 2);
    EXPECT_TRUE(loader->failedModules().at(0).startsWith("Missing.so："));
    EXPECT_TRUE(loader->failedModules().at(1).startsWith("TestNoExport.so："));
    const QString notice = loader->failureNotice();
    EXPECT_TRUE(notice.startsWith(QString::fromUtf8("以下模块未能加载")));
    EXPECT_TRUE(notice.contains("Missing.so") && notice.contains("TestNoExport.so"));
    EXPECT_FALSE(notice.contains("TestRecorder.so"));
}

TEST_F(PluginLoaderTest, MissingNetworkingModuleEndsStartUpWhateverItsCase)
{
    // The third entry could be loaded, but the loader stops at the second, so one module is loaded
    // and not two.
    const auto result = load("[num]\ncount=3\n[load]\n1=TestRecorder.so\n2=NETWORKING.SO\n3=TestRecorder.so\n");
    EXPECT_EQ(result, PluginLoader::Result::NetworkingMissing);
    EXPECT_EQ(MessageBus::instance().loadedModules().size(), 1u);   // the exit sequence frees it
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front(), QString::fromUtf8("通讯插件加载失败，系统无法运行！"));
    // A longer name that ends in Networking.so counts too, but another file extension does not.
    EXPECT_TRUE(PluginLoader::isNetworkingModule("_Solo_Networking.so"));
    EXPECT_FALSE(PluginLoader::isNetworkingModule("networking.dll"));
}

TEST_F(PluginLoaderTest, NoPluginIniLoadsNothing)
{
    // A missing file reads as a count of nothing, which is a normal start and not an error.
    CProfileFile none(dir.filePath("absent.ini"));
    PluginLoader empty(none, QStringLiteral(Q8_TEST_PLUGIN_DIR "/"));
    EXPECT_EQ(empty.loadAll(&MessageBus::BusRegister, &MessageBus::BusSend), PluginLoader::Result::Loaded);
    EXPECT_TRUE(MessageBus::instance().loadedModules().empty());
}

} // namespace
