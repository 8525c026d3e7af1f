// The page "影像管理": its values come back after reopening, and one change
// writes all five keys, acting at once.
#include "cconfigpage.h"
#include "picturesettings.h"

#include "configxml.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PictureConfigPage, OneChangeWritesEveryKeyAndComesBack)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("Config.xml"));
    // Set before the first Read, so that settings are read from and written to the temporary
    // folder.
    qputenv("Q8_CONFIG_XML", config.toUtf8());
    PictureSettings::SetCurrent(PictureSettings::Read(false));
    CConfigPage page;
    page.Load();
    int modified = 0;
    QObject::connect(&page, &CSettingsPage::Modified, [&modified] { ++modified; });
    EXPECT_TRUE(page.OnApply());
    EXPECT_FALSE(QFile::exists(config)) << "nothing changed, nothing written";

    page.printEnd()->setText(QStringLiteral("签名"));
    // setText() emits textChanged but not textEdited, so the test emits the signal a typing user
    // would cause.
    emit page.printEnd()->textEdited(page.printEnd()->text());
    EXPECT_TRUE(page.IsModified());
    EXPECT_TRUE(page.OnApply());
    EXPECT_EQ(PictureSettings::Current().printEnd, QStringLiteral("签名"));
    for (const char *key : {"AutoJPG", "AutoPath", "PrintTitle", "PrintEnd", "AddInfo"}) {
        QString value = QStringLiteral("absent");
        EXPECT_TRUE(ReadConfigValue(QStringLiteral("Picture"), QString::fromLatin1(key), value)) << key;
    }

    // clear() and setText() emit no textEdited either, yet title and path are expected in the
    // file: one apply must carry the whole page.
    page.printTitle()->clear();
    page.autoJpg()->setChecked(false);
    page.autoPath()->setText(QStringLiteral("/photos/*.jpg"));
    EXPECT_TRUE(page.OnApply());
    // Read takes the values from the file again, so the comparison covers both the file and the
    // settings in memory.
    const PictureSettings read = PictureSettings::Read(false);
    EXPECT_EQ(read, PictureSettings::Current());
    EXPECT_TRUE(read.printTitle.isEmpty()) << "an empty title stays empty";
    EXPECT_FALSE(read.autoJpg);
    CConfigPage reopened;
    reopened.Load();
    EXPECT_EQ(reopened.autoPath()->text(), QStringLiteral("/photos/*.jpg"));
    EXPECT_EQ(reopened.printEnd()->text(), QStringLiteral("签名"));
    EXPECT_GE(modified, 1);
    // Keeps later tests off the deleted folder. The checks above are all EXPECT, so a failed one
    // still gets here.
    qunsetenv("Q8_CONFIG_XML");
}

} // namespace
