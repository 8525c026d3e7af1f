// The automatic upgrade in the real Q8: an upgrade copy of Plugin.ini stored
// in the run's file store and named by UpdatePathIni is fetched at start.
// It lists the installed versions, so nothing is installed; the copy takes
// Plugin.ini's place, Q8 ends, and the next start goes on normally.
#include "q8run.h"
#include "refundsetting.h"

#include "testdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files the upgrade set aside ("--" in front) in the program and plug-in folders.
QStringList SetAside(const QString &bin)
{
    QStringList found;
    for (const QString &folder : {bin, bin + QStringLiteral("/plugin")})
        for (const QString &name : QDir(folder).entryList({QStringLiteral("--*")}, QDir::Files))
            found.append(name);
    return found;
}

TEST(UpgradeFromStoreTest, PublishedCopyIsFetchedAndNothingNewerInstalled)
{
    CTestDatabase db(QStringLiteral("scenario_upgrade"));
    ASSERT_TRUE(db.IsReady()) << db.LastError().toStdString();
    CQ8Run q8(db);
    ASSERT_EQ(q8.Error(), QString());

    // Published as the store keeps it: YYYY/MM/DD/<name> under the key YYYY\MM\DD\<name>.
    const QString pluginIni = QDir(q8.Bin()).filePath(QStringLiteral("Plugin.ini"));
    const QByteArray installed = ReadBytes(pluginIni);
    ASSERT_FALSE(installed.isEmpty());
    QByteArray copy = installed;
    copy.replace("version=1.0", "version=1.1");
    const QString stored = QDir(q8.StoreFolder()).filePath(QStringLiteral("2026/12/16/plugin-upgrade.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).path()));
    QFile file(stored);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size());
    file.close();
    const QString key = QStringLiteral("2026\\12\\16\\plugin-upgrade.ini");
    ASSERT_TRUE(SetParameters(db, {{QStringLiteral("UpdatePathIni"), key}}))
        << db.LastError().toStdString();

    const QString upgrade = QStringLiteral("upgrade-from-store");
    const CQ8Run::Result first = q8.Run(upgrade, 120);
    std::cout << first.output.toStdString() << std::flush;
    ASSERT_TRUE(first.Passed(upgrade)) << first.Report(upgrade, 120).toStdString();
    const QString fetched = QStringLiteral("TOLV: 升级配置文件:%1 本地路径:%2").arg(key, QFileInfo(stored).canonicalFilePath());
    EXPECT_TRUE(first.errors.contains(fetched)) << first.errors.right(3000).toStdString();
    // Only Plugin.ini was replaced: no module or program file was set aside.
    EXPECT_EQ(SetAside(q8.Bin()), QStringList({QStringLiteral("--Plugin.ini")}));
    EXPECT_EQ(ReadBytes(pluginIni), copy);

    const QString after = QStringLiteral("after-the-upgrade");
    const CQ8Run::Result second = q8.Run(after, 120);
    std::cout << second.output.toStdString() << std::flush;
    ASSERT_TRUE(second.Passed(after)) << second.Report(after, 120).toStdString();
    EXPECT_FALSE(second.errors.contains(QStringLiteral("升级配置文件"))) << "the applied copy was fetched again";
    // The start after the upgrade cleared what it had set aside.
    EXPECT_EQ(SetAside(q8.Bin()), QStringList());
}

} // namespace
