// The automatic upgrade against the real file store module: the upgrade copy
// named by UpdatePathIni is fetched from the store's folder (the trace shows
// its local path), a copy that publishes nothing newer installs no module,
// and a local path given as the key fetches nothing.
#include "autoupgrade.h"
#include "messagebox.h"
#include "testbus.h"
#include "testcapture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Global because the handler added in SetUp captures nothing. A test can fill it only after
// Store() has returned the key.
QString storePublishedKey;

class AutoUpgradeStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("profile")));
        const QString config = dir.filePath(QStringLiteral("Config.xml"));
        WriteFile(config, QStringLiteral("<Root><OFS><Folder>%1</Folder></OFS></Root>").arg(dir.filePath(QStringLiteral("store"))).toUtf8());
        // Set before the module is loaded, so the store folder of this test is already named when
        // the module looks for it.
        qputenv("Q8_CONFIG_XML", config.toUtf8());
        program = dir.filePath(QStringLiteral("program/"));
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("plugin")));
        WriteFile(program + QStringLiteral("Plugin.ini"), kInstalled);
        WriteFile(program + QStringLiteral("plugin/Alpha.so"), "installed module");
        ASSERT_TRUE(bus.Load(CTestBus::ModulePath("FileStore"))) << bus.LastError().toStdString();
        // Answers the one setting and leaves the caller's string alone for any other name.
        bus.AddHandler(PM_SETTING_GET, [](intptr_t a, intptr_t b) {
            if (QByteArray(reinterpret_cast<const char *>(a)) == "UpdatePathIni")
                *reinterpret_cast<QString *>(b) = storePublishedKey;
        });
        bus.RunHostInit();
        // Any box is answered Yes at once, so no run waits for a user. The texts are not looked at
        // here.
        SetMessageBoxAnswerer([](const MessageBoxRequest &) { return QMessageBox::Yes; });
    }
    void TearDown() override
    {
        SetMessageBoxAnswerer({});
        // The module is let go while the environment still names its configuration.
        EXPECT_TRUE(bus.Exit());
        qunsetenv("Q8_CONFIG_XML");
    }
    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QString Store(const QByteArray &bytes)
    {
        // The blob borrows the buffer of bytes and is valid only as long as that array lives.
        const FILE_BLOB blob{bytes.constData(), uint32_t(bytes.size()), "ini"};
        QString key;
        BusSend<PM_FILE_STORE>(CTestBus::BusSend, &blob, &key);
        return key;
    }

    // Version 3 has to agree with the number the test hands to CAutoUpgrade. A lower number there
    // would make Alpha.so look newer and send the upgrade after missing.so.
    static constexpr const char *kInstalled = "[num]\ncount=1\n[load]\n1=Alpha.so\n[version]\nAlpha.so=3\n";
    QTemporaryDir dir;
    QString program;
    CTestBus &bus = CTestBus::Instance();
    CTestCapture capture;
};

TEST_F(AutoUpgradeStoreTest, TheCopyComesFromTheStoreFolderAndNothingOlderIsInstalled)
{
    // The list is extended but Alpha.so stays at 3, so the path to a file that does not exist must
    // stay unused.
    const QByteArray copy = QByteArray(kInstalled) + "[path]\nAlpha.so=2026\\01\\01\\missing.so\n[info]\nversion=3.1\n";
    storePublishedKey = Store(copy);
    ASSERT_FALSE(storePublishedKey.isEmpty());
    // Installing the list alone counts as an upgrade, so the program is told to exit even though
    // no module changed.
    EXPECT_EQ(CAutoUpgrade(program, {{QStringLiteral("Alpha.so"), 3}}).Run(), CAutoUpgrade::Outcome::Exit);
    const QStringList lines = capture.LinesStartingWith(QStringLiteral("TOLV: 升级配置文件:") + storePublishedKey);
    ASSERT_EQ(lines.size(), 1) << capture.Lines().join(QLatin1Char('\n')).toStdString();
    const QString local = lines[0].section(QStringLiteral("本地路径:"), 1);
    EXPECT_TRUE(local.startsWith(dir.filePath(QStringLiteral("store/")))) << local.toStdString();
    EXPECT_EQ(ReadFile(program + QStringLiteral("plugin/Alpha.so")), "installed module");
    EXPECT_EQ(ReadFile(program + QStringLiteral("Plugin.ini")), copy);
    // The key is kept although no module was replaced, so the next start can see that this list
    // was applied.
    EXPECT_EQ(CAutoUpgrade::RememberedKey(), storePublishedKey);

    // A local path is no key of the store: nothing is fetched.
    capture.Clear();
    // The path differs from the remembered key, so the run does try to fetch it and fails there,
    // instead of stopping early as already applied.
    storePublishedKey = local;
    EXPECT_EQ(CAutoUpgrade(program, {{QStringLiteral("Alpha.so"), 3}}).Run(), CAutoUpgrade::Outcome::Proceed);
    EXPECT_TRUE(capture.HasLine(QStringLiteral("TOLV: 获取升级配置文件失败！相对路径:") + local));
}

} // namespace
