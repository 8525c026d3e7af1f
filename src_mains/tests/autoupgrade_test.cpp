// The automatic upgrade against a fake file store on the bus: what it
// fetches, what it installs and keeps, and what it tells the user; then
// against the real file store module.
#include "autoupgrade.h"
#include "messagebus.h"
#include "testbus.h"
#include "testcapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// These three are global because the bus handlers below are plain functions that receive just two
// numbers and so cannot reach the fixture. SetUp empties them, so nothing passes from one test to
// the next.
QString publishedKey;
QHash<QString, QString> store;   // file-store key -> local copy
QStringList fetched;

void OnSettingGet(intptr_t a, intptr_t b)
{
    // Any other setting name leaves the caller's string as it was.
    if (QByteArray(reinterpret_cast<const char *>(a)) == "UpdatePathIni")
        *reinterpret_cast<QString *>(b) = publishedKey;
}

void OnFileFetch(intptr_t a, intptr_t b)
{
    const QString key = QString::fromUtf8(reinterpret_cast<const char *>(a));
    // The key is noted before the lookup, so a request the store cannot serve still shows in
    // fetched. An unknown key then answers with a null string.
    fetched.append(key);
    *reinterpret_cast<QString *>(b) = store.value(key);
}

const char kSuccess[] = "刚完成了自动升级操作，Morvex软件即将退出，请重新打开软件，谢谢！";
const char kFailure[] = "自动升级失败，请与网管或Morvex软件公司联系！您要继续运行软件吗？\n"
                        " 点击“是”将继续运行软件，点击“否”将退出。";
// The list as installed: Alpha.so at version 1. run() passes the same number, and publish() offers
// version 2, so the two must be changed together.
const QByteArray kLocalIni = "[num]\ncount=1\n[load]\n1=Alpha.so\n[version]\nAlpha.so=1\n";

class AutoUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // User settings in INI format go to the temporary folder, so a test neither reads nor
        // changes the profile of the person running it.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("profile")));
        program = dir.filePath(QStringLiteral("program/"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("plugin")));
        QDir().mkpath(dir.filePath(QStringLiteral("store")));
        write(program + QStringLiteral("Plugin.ini"), kLocalIni);
        write(program + QStringLiteral("plugin/Alpha.so"), "old module");
        publishedKey.clear();
        store.clear();
        fetched.clear();
        MessageBus::instance().reset();
        MessageBus::BusRegister(PM_SETTING_GET, nullptr, OnSettingGet);
        MessageBus::BusRegister(PM_FILE_FETCH, nullptr, OnFileFetch);
        // Each box is recorded and answered at once with the value that answer holds at that
        // moment, so a test may change it between runs.
        SetMessageBoxAnswerer([this](const MessageBoxRequest &request) {
            boxes.append(request.text);
            return answer;
        });
    }

    void TearDown() override
    {
        // The answerer holds a pointer to this fixture, so it is taken back before the fixture is
        // destroyed.
        SetMessageBoxAnswerer({});
        MessageBus::instance().reset();
    }

    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // The marker keeps a missing file apart from an empty one, so a comparison that fails
        // shows which of the two it was.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Publishes Alpha.so version 2 with the given digest line in the copy.
    QByteArray publish(const QByteArray &digestSection)
    {
        const QString module = dir.filePath(QStringLiteral("store/Alpha2"));
        write(module, "new module");
        // The [path] entry gives the store key, which differs from the installed name: mods/Alpha2
        // becomes plugin/Alpha.so. The digest section comes last so that a test can leave it
        // empty.
        const QByteArray copy = "[num]\ncount=1\n[load]\n1=Alpha.so\n[version]\nAlpha.so=2\n"
                                "[path]\nAlpha.so=mods/Alpha2\n" + digestSection;
        const QString copyPath = dir.filePath(QStringLiteral("store/Plugin.ini"));
        write(copyPath, copy);
        store.insert(QStringLiteral("up/v2.ini"), copyPath);
        store.insert(QStringLiteral("mods/Alpha2"), module);
        publishedKey = QStringLiteral("up/v2.ini");
        return copy;
    }

    CAutoUpgrade::Outcome run()
    {
        // Each call builds a new upgrader, as a new program start would. What one run is to know
        // of an earlier one has to come from the settings or the disk.
        return CAutoUpgrade(program, {{QStringLiteral("Alpha.so"), 1}}).Run();
    }

    QTemporaryDir dir;
    QString program;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    CTestCapture capture;
};

TEST_F(AutoUpgradeTest, AppliedUpgradeFetchesNothingAndClearsOldFiles)
{
    // The remembered key equals the published one, so this start has nothing to fetch. It still
    // has to remove the "--" files, which hold what an earlier upgrade replaced.
    CAutoUpgrade::Remember(QStringLiteral("up/v2.ini"));
    publishedKey = QStringLiteral("up/v2.ini");
    write(program + QStringLiteral("plugin/--Alpha.so"), "older");
    write(program + QStringLiteral("--Plugin.ini"), "older");

    EXPECT_EQ(run(), CAutoUpgrade::Outcome::Proceed);
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("plugin/--Alpha.so")));
    EXPECT_FALSE(QFile::exists(program + QStringLiteral("--Plugin.ini")));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AutoUpgradeTest, NewerModuleWithItsDigestIsInstalledAndTheOldOneKept)
{
    // The digest is taken over the same bytes that publish() writes as the module. Changing that
    // text in one place alone would make the upgrade refuse the module.
    const QByteArray digest = QCryptographicHash::hash("new module", QCryptographicHash::Sha256).toHex();
    const QByteArray copy = publish("[sha256]\nAlpha.so=" + digest + "\n");

    EXPECT_EQ(run(), CAutoUpgrade::Outcome::Exit);
    // The order is fixed by the data: the list has to arrive first, because it is what names the
    // module's key.
    EXPECT_EQ(fetched, QStringList({"up/v2.ini", "mods/Alpha2"}));
    EXPECT_EQ(read(program + QStringLiteral("plugin/Alpha.so")), "new module");
    // The replaced module and list stay beside the new ones under a "--" prefix.
    EXPECT_EQ(read(program + QStringLiteral("plugin/--Alpha.so")), "old module");
    EXPECT_EQ(read(program + QStringLiteral("Plugin.ini")), copy);
    EXPECT_EQ(read(program + QStringLiteral("--Plugin.ini")), kLocalIni);
    EXPECT_EQ(CAutoUpgrade::RememberedKey(), QStringLiteral("up/v2.ini"));
    EXPECT_EQ(boxes, QStringList({QString::fromUtf8(kSuccess)}));
}

TEST_F(AutoUpgradeTest, ModuleWithoutItsDigestIsNeverInstalled)
{
    struct Case {
        QByteArray digestSection;
        QMessageBox::StandardButton answer;
        CAutoUpgrade::Outcome outcome;
    };
    // A well-formed digest of other bytes, so this case fails on the comparison and not on the
    // format.
    const QByteArray otherDigest = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
    const Case cases[] = {
        {"[sha256]\nAlpha.so=" + otherDigest + "\n", QMessageBox::Yes, CAutoUpgrade::Outcome::Proceed},
        {"", QMessageBox::No, CAutoUpgrade::Outcome::Exit},   // a copy from before digests
    };
    for (const Case &c : cases) {
        // Both cases use the same program folder. The second therefore starts from what the first
        // left, and its checks would also show a file changed by the refused upgrade before it.
        publish(c.digestSection);
        boxes.clear();
        answer = c.answer;
        // After a failure the user's answer decides: Yes goes on with the old modules, No ends the
        // program.
        EXPECT_EQ(run(), c.outcome);
        EXPECT_EQ(read(program + QStringLiteral("plugin/Alpha.so")), "old module");
        EXPECT_FALSE(QFile::exists(program + QStringLiteral("plugin/--Alpha.so")));
        EXPECT_EQ(read(program + QStringLiteral("Plugin.ini")), kLocalIni);
        // The key must not be remembered after a failure, or the next start would take the upgrade
        // as done.
        EXPECT_TRUE(CAutoUpgrade::RememberedKey().isEmpty());
        EXPECT_EQ(boxes, QStringList({QString::fromUtf8(kFailure)}));
    }
    EXPECT_TRUE(capture.HasLine(QString::fromUtf8("TOLV: 模块Alpha.so的文件校验值不符，不予安装！")));
}

TEST_F(AutoUpgradeTest, UnreachableUpgradeCopyIsSilent)
{
    // Nothing is put in the store under this key, so OnFileFetch answers with a null string.
    publishedKey = QStringLiteral("up/v3.ini");
    EXPECT_EQ(run(), CAutoUpgrade::Outcome::Proceed);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(capture.HasLine(QString::fromUtf8("TOLV: 获取升级配置文件失败！相对路径:up/v3.ini")));
}

// The real store module answers after the fake (which knows no key): the
// upgrade copy named by UpdatePathIni comes from the store's folder.
class AutoUpgradeStoreTest : public AutoUpgradeTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, because it makes the folder and puts the fake handlers on
        // the bus ahead of the real module.
        AutoUpgradeTest::SetUp();
        const QString config = dir.filePath(QStringLiteral("Config.xml"));
        write(config, QStringLiteral("<Root><OFS><Folder>%1</Folder></OFS></Root>").arg(dir.filePath(QStringLiteral("objects"))).toUtf8());
        // The variable is set before the module is loaded, so the test's own Config.xml is in
        // place whenever the module comes to read it.
        qputenv("Q8_CONFIG_XML", config.toUtf8());
        ASSERT_TRUE(testBus.Load(CTestBus::ModulePath("FileStore"))) << testBus.LastError().toStdString();
        testBus.RunHostInit();
    }
    void TearDown() override
    {
        // The module leaves the bus while its configuration is still named in the environment and
        // before the base class resets the bus.
        EXPECT_TRUE(testBus.Exit());
        qunsetenv("Q8_CONFIG_XML");
        AutoUpgradeTest::TearDown();
    }
    QString storeCopy(const QByteArray &bytes)
    {
        // The blob only points into bytes, which therefore has to live until the send returns.
        const FILE_BLOB blob{bytes.constData(), uint32_t(bytes.size()), "ini"};
        QString key;
        BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &key);
        return key;
    }

    CTestBus &testBus = CTestBus::Instance();
};

TEST_F(AutoUpgradeStoreTest, TheCopyComesFromTheStoreFolderAndNothingOlderIsInstalled)
{
    // Alpha.so is still at version 1 here, so its path, which leads to no file, must not be
    // followed. The list itself is new and is installed, which is why the run ends with Exit.
    const QByteArray copy = kLocalIni + "[path]\nAlpha.so=2026\\01\\01\\missing.so\n[info]\nversion=1.1\n";
    publishedKey = storeCopy(copy);
    ASSERT_FALSE(publishedKey.isEmpty());
    EXPECT_EQ(run(), CAutoUpgrade::Outcome::Exit);
    const QStringList lines = capture.LinesStartingWith(QStringLiteral("TOLV: 升级配置文件:") + publishedKey);
    ASSERT_EQ(lines.size(), 1) << capture.Lines().join(QLatin1Char('\n')).toStdString();
    // Takes all that follows the first mark in the trace line, which is the local path. The slash
    // in the check below keeps a folder with a longer name, such as objects2, from matching.
    const QString local = lines[0].section(QStringLiteral("本地路径:"), 1);
    EXPECT_TRUE(local.startsWith(dir.filePath(QStringLiteral("objects/")))) << local.toStdString();
    EXPECT_EQ(read(program + QStringLiteral("plugin/Alpha.so")), "old module");
    EXPECT_EQ(read(program + QStringLiteral("Plugin.ini")), copy);
    EXPECT_EQ(boxes, QStringList{QString::fromUtf8(kSuccess)});

    // A local path is no key of the store: nothing is fetched.
    capture.Clear();
    // The file at this path does exist, so the failure shows that the store goes by its keys and
    // not by whatever the disk holds.
    publishedKey = local;
    EXPECT_EQ(run(), CAutoUpgrade::Outcome::Proceed);
    EXPECT_TRUE(capture.HasLine(QStringLiteral("TOLV: 获取升级配置文件失败！相对路径:") + local));
}

} // namespace
