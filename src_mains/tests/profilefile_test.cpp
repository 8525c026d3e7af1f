// Plugin.ini is read as the old profile calls read it.
#include "profilefile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct IniCase {
    const char *text;
    const char *section;
    const char *key;
    int expectedInt;          // readInt with default -5
    const char *expectedText; // readString with default "dflt", cut at 63
};

// The default is used only when the key is missing from the asked section. A key with no value
// gives 0 and empty text, and so does not fall back. Numbers are read from the leading digits, so
// 12abc gives 12 and abc gives 0. The first of two equal keys wins, and a pair of quotes around a
// value is removed.
const IniCase kCases[] = {
    {"[num]\ncount=3\n", "num", "count", 3, "3"},
    {"[NUM]\nCOUNT = 4 \n", "num", "count", 4, "4"},
    {"[num]\n", "num", "count", -5, "dflt"},
    {"", "num", "count", -5, "dflt"},
    {"[num]\ncount=\n", "num", "count", 0, ""},
    {"[num]\ncount=abc\n", "num", "count", 0, "abc"},
    {"[num]\ncount=12abc\n", "num", "count", 12, "12abc"},
    {"[num]\ncount=-2\n", "num", "count", -2, "-2"},
    {"[num]\ncount=1\ncount=9\n", "num", "count", 1, "1"},
    {"[load]\n1=\"A.so\"\n", "load", "1", 0, "A.so"},
    {"[info]\nselfmode=0\n", "info", "selfmode", 0, "0"},
    {"; comment\n[info]\nversion=2.1 beta\n", "info", "version", 2, "2.1 beta"},
    {"[load]\n1=aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n", "load", "1", 0,
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    {"[other]\ncount=5\n[num]\n", "num", "count", -5, "dflt"},
};

TEST(ProfileFileTest, ReadsAsTheProfileCallsDo)
{
    QTemporaryDir dir;
    for (const IniCase &c : kCases) {
        SCOPED_TRACE(c.text);
        QFile file(dir.filePath("Plugin.ini"));
        // Every case writes to the same file name, so the text of the case before must be cut away
        // first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        // Closed before reading, or the text could still be in the buffer.
        file.close();
        ProfileFile ini(file.fileName());
        EXPECT_EQ(ini.readInt(c.section, c.key, -5), c.expectedInt);
        EXPECT_EQ(ini.readString(c.section, c.key, "dflt", 63), QString::fromUtf8(c.expectedText));
    }
}

TEST(ProfileFileTest, MissingFileGivesDefaults)
{
    ProfileFile ini("/nonexistent/Plugin.ini");
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readInt("num", "count", 0), 0);
    // With no default given the result is empty; QString compares null and empty as equal, so this
    // does not tell them apart.
    EXPECT_EQ(ini.readString("info", "version"), QString());
}

} // namespace
