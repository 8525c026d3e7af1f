// Profile files are read as the old profile calls read them, and written in
// place in their own encoding.
#include "otheruser.h"
#include "profilefile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the profile reader and writer over small INI texts written to temporary folders. A table of
// cases feeds one loop that reads each key as a number and as text, and the later tests cover a
// missing file, edits saved back to an existing file, and a file its user cannot read. Edits are
// held by the profile object until Save, so the write tests check Save's result and then the bytes
// or values on disk.
struct IniCase {
    const char *text;
    const char *section;
    const char *key;
    int expectedInt;          // ReadInt with default -5
    const char *expectedText; // ReadString with default "dflt", cut at 63
};

// The default of -5 comes back when the section or key is missing; a key that is present without
// leading digits reads as 0. The first of two equal keys wins. In the last row the first [math]
// block has no G3, so the search has to go on to the second one, and the G3 under [other] must not
// answer.
const IniCase kCases[] = {
    {"[num]\ncount=3\n", "num", "count", 3, "3"},
    {"[NUM]\r\nCOUNT = 4 \r\n", "num", "count", 4, "4"},
    {"[num]\n", "num", "count", -5, "dflt"},
    {"", "num", "count", -5, "dflt"},
    {"[num]\ncount=\n", "num", "count", 0, ""},
    {"[num]\ncount=abc\n", "num", "count", 0, "abc"},
    {"[num]\ncount=12abc\n", "num", "count", 12, "12abc"},
    {"[num]\ncount=-2\n", "num", "count", -2, "-2"},
    {"[num]\ncount=1\ncount=9\n", "num", "count", 1, "1"},
    {"[num]\n;count=8\ncount=2\n", "num", "count", 2, "2"},
    {"[load]\n1=\"A.so\"\n", "load", "1", 0, "A.so"},
    {"[info]\nselfmode=0\n", "info", "selfmode", 0, "0"},
    {"; comment\n[info]\nversion=2.1 beta\n", "info", "version", 2, "2.1 beta"},
    {"[load]\n1=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", "load", "1", 0,
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {"[other]\ncount=5\n[num]\n", "num", "count", -5, "dflt"},
    {"[math]\nE3=D3*1.15\n[other]\nG3=1\n[math]\nG3=B3-C3\n", "math", "G3", 0, "B3-C3"},
};

TEST(ProfileFileTest, ReadsAsTheProfileCallsDo)
{
    QTemporaryDir dir;
    for (const IniCase &c : kCases) {
        SCOPED_TRACE(c.text);
        QFile file(dir.filePath("Plugin.ini"));
        // The cases share one path, so the file is cut to nothing before each text is written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closing flushes the text to disk before the profile opens the same path.
        file.close();
        CProfileFile ini(file.fileName());
        EXPECT_EQ(ini.ReadInt(c.section, c.key, -5), c.expectedInt);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt", 63), QString::fromUtf8(c.expectedText));
    }
}

TEST(ProfileFileTest, MissingFileGivesDefaults)
{
    CProfileFile ini("/nonexistent/Plugin.ini");
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadInt("num", "count", 0), 0);
    EXPECT_EQ(ini.ReadString("info", "version"), QString());
}

TEST(ProfileFileTest, KeysAreUpdatedInPlaceInTheFilesEncoding)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringEncoder encoder("GB18030");
    file.write(encoder(QStringLiteral("[Other]\r\nx=1\r\n[Patient]\r\nLast=旧\r\nID=1\r\n\r\n[Tail]\r\ny=2\r\n")));
    file.close();
    CProfileFile profile(ini, "GB18030");
    EXPECT_EQ(profile.ReadString(QStringLiteral("patient"), QStringLiteral("last")), QStringLiteral("旧"));
    profile.WriteString(QStringLiteral("Patient"), QStringLiteral("ID"), QStringLiteral("7"));
    // The line takes the caller's spelling of the key, so Last=旧 becomes last=新, while the section
    // header keeps its own case.
    profile.WriteString(QStringLiteral("patient"), QStringLiteral("last"), QStringLiteral("新"));
    // A new key goes after the last key of its section and before the blank line; an unknown
    // section, as in the next call, goes to the end of the file.
    profile.WriteString(QStringLiteral("Patient"), QStringLiteral("Year"), QStringLiteral("1990"));
    profile.WriteString(QStringLiteral("New"), QStringLiteral("z"), QStringLiteral("3"));
    ASSERT_TRUE(profile.Save());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(encoder(QStringLiteral("[Other]\r\nx=1\r\n[Patient]\r\nlast=新\r\nID=7\r\n"
                                                                "Year=1990\r\n\r\n[Tail]\r\ny=2\r\n[New]\r\nz=3\r\n"))));
    file.close();

    CProfileFile nowhere(dir.filePath(QStringLiteral("no/such/p.ini")));
    nowhere.WriteString(QStringLiteral("Patient"), QStringLiteral("ID"), QStringLiteral("7"));
    EXPECT_FALSE(nowhere.Save());
}

// A file there but unreadable to its user is never written over from
// nothing, even where its folder lets that user write.
TEST(ProfileFileTest, UnreadableFileIsNotWrittenOver)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("p.ini"));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[math]\r\nE3=D3\r\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The folder is opened to everyone, so the file's own owner-only permissions are what stops
    // the other user.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    EXPECT_TRUE(RunAsOtherUser([&] {
        CProfileFile profile(ini);
        profile.WriteString(QStringLiteral("math"), QStringLiteral("G3"), QStringLiteral("1"));
        // The file must count as existing though it cannot be read, and Save must refuse.
        return profile.Exists() && !profile.Save();
    }));
    EXPECT_EQ(CProfileFile(ini).ReadString(QStringLiteral("math"), QStringLiteral("E3")), QStringLiteral("D3"));
}

} // namespace
