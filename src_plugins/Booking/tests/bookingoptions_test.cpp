// The appointment options in Config.xml: defaults, the flag rule, and what
// a save writes.
#include "bookingoptions.h"
#include "configxml.h"
#include "xmldomopt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks how the booking options are read from and written to a Config.xml in a temporary
// directory of the test's own. SetUp points Q8_CONFIG_XML at that file before anything is read or
// saved, and TearDown clears the variable again. Load starts from a fresh BookingOptions, so a
// value it returns is either a default or came from the file.
class BookingOptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Config.xml"));
        qputenv("Q8_CONFIG_XML", path.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("Q8_CONFIG_XML"); }
    BookingOptions Load()
    {
        BookingOptions options;
        CXmlDomOpt xml;
        xml.LoadFile(ConfigXmlPath());
        options.Load(xml);
        xml.Close();
        return options;
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(BookingOptionsFile, MissingKeysKeepDefaultsAndOnlyFalseIsFalse)
{
    // Nothing has written the file yet, so these are the defaults, with -1 for MainWidth.
    BookingOptions options = Load();
    EXPECT_EQ(options.bookingBegin, 7);
    EXPECT_EQ(options.bookingEnd, 21);
    EXPECT_EQ(options.HintValue, 7);
    EXPECT_TRUE(options.bTodayFirst);
    EXPECT_FALSE(options.bSwitch);
    EXPECT_EQ(options.MainWidth, -1);

    // A flag is false when its text is exactly "false"; "False" and "yes" both read as true, which
    // bSwitch shows against its default of false. Numbers take their leading digits: "8x" gives 8,
    // and "abc", which has none, gives 0.
    ASSERT_TRUE(WriteConfigValues(QStringLiteral("Booking"), {{"bTodayFirst", "False"}, {"bSwitch", "yes"},
                                                              {"bModifyPrompt", "false"}, {"bookingBegin", "8x"},
                                                              {"precision", "abc"}}));
    options = Load();
    EXPECT_TRUE(options.bTodayFirst);
    EXPECT_TRUE(options.bSwitch);
    EXPECT_FALSE(options.bModifyPrompt);
    EXPECT_EQ(options.bookingBegin, 8);
    EXPECT_EQ(options.precision, 0);
}

TEST_F(BookingOptionsFile, SaveWritesSevenKeysAndLeavesTheViewSizes)
{
    BookingOptions options;
    options.bookingBegin = 8;
    options.bTodayFirst = false;
    // Moved off its default of -1, so that the key's absence below shows Save skipping it and not
    // merely an unset value.
    options.MainWidth = 500;
    ASSERT_TRUE(options.Save());
    QString value;
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("Booking"), QStringLiteral("bookingBegin"), value));
    EXPECT_EQ(value, QStringLiteral("8"));
    EXPECT_TRUE(ReadConfigValue(QStringLiteral("Booking"), QStringLiteral("bTodayFirst"), value));
    EXPECT_EQ(value, QStringLiteral("false"));
    for (const char *key : {"bookingEnd", "precision", "bSwitch", "HintValue", "bModifyPrompt"})
        EXPECT_TRUE(ReadConfigValue(QStringLiteral("Booking"), QString::fromLatin1(key), value)) << key;
    EXPECT_FALSE(ReadConfigValue(QStringLiteral("Booking"), QStringLiteral("MainWidth"), value));
    EXPECT_EQ(Load().bookingBegin, 8);
}

} // namespace
