// Initials of names from the shipped dictionary, the byte limit, loading a
// dictionary that appears later, and the GB2312 range table.
#include "olbrecht.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Restores the dictionary beside the library after a test that moved it.
struct DictFolderGuard {
    ~DictFolderGuard() { COlbrecht::SetDictFolder(QString()); }
};

void WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

TEST(Olbrecht, InitialsOfNames)
{
    struct Case {
        const char *text;
        const char *initials;
    } const cases[] = {
        {"", ""},
        {"张三", "zs"},
        {"欧阳娜娜", "oynn"},
        {"王二3", "we3"},
        {"李Lei 3号!", "lLei 3h!"},
        {"Abc xyz, 12-34.", "Abc xyz, 12-34."},
        {"亓龘", "qd"},                   // GB2312 has neither
        {"\xF0\xAA\x9A\xA5先生", "zxs"},   // U+2A6A5, outside the basic plane
        {"㐀", "q"},                      // extension A
        {"亍", "c"},                      // GB2312 level 2
        {"〇一", "ly"},
        {"Ａ😀张", "**z"},                 // no initial known
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(COlbrecht::C2E(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials));
    }
    EXPECT_EQ(COlbrecht::C2EDictWord(QStringLiteral("赵")), 'z');
    EXPECT_EQ(COlbrecht::C2EDictWord(QStringLiteral("A")), '*');
}

// A key stored in a column of its own length never makes the save fail:
// whole characters up to the column's end, a character outside the basic
// plane counted once and never split.
TEST(Olbrecht, SearchKeyIsCutToItsColumn)
{
    struct Case {
        const char *text;
        int length;
        const char *key;
    } const cases[] = {
        {"x'); drop table term; -- \\ \"q\" 中文😀", 20, "x'); drop table term"},
        {"张三", 20, "zs"},
        {"张三", 0, "zs"},
        {"张三李四", 3, "zsl"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(COlbrecht::SearchKey(QString::fromUtf8(c.text), c.length), QString::fromUtf8(c.key)) << c.text;
    EXPECT_EQ(COlbrecht::CutToColumn(QString::fromUtf8("ab😀c"), 3), QString::fromUtf8("ab😀"));
    EXPECT_EQ(COlbrecht::CutToColumn(QString::fromUtf8("ab😀c"), 2), QStringLiteral("ab"));
}

TEST(Olbrecht, OnlyTheFirst99BytesAreConverted)
{
    EXPECT_EQ(COlbrecht::C2E(QString(60, QChar(0x5F20))), QString(49, QLatin1Char('z')) + QLatin1Char('*'));
    EXPECT_EQ(COlbrecht::C2E(QString(100, QLatin1Char('k'))), QString(99, QLatin1Char('k')));
    EXPECT_EQ(COlbrecht::C2E(QStringLiteral("a") + QString(49, QChar(0x5F20))), QStringLiteral("a") + QString(49, QLatin1Char('z')));
}

TEST(Olbrecht, EveryGb2312HanziHasALetter)
{
    QStringDecoder gb("GB18030");
    if (!gb.isValid())
        GTEST_SKIP() << "no GB18030 decoder in this Qt";
    QStringList missing;
    for (int row = 0xB0; row <= 0xF7; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            if (row == 0xD7 && cell > 0xF9)
                continue; // the five unused cells of row 55
            const char bytes[] = {char(row), char(cell)};
            const QString character = gb.decode(QByteArrayView(bytes, 2));
            if (COlbrecht::C2EDictWord(character) == '*')
                missing << character;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QString()).toStdString();
}

TEST(Olbrecht, DictionaryIsLoadedWhenItAppearsAndOnlyOnce)
{
    DictFolderGuard guard;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    COlbrecht::SetDictFolder(folder.path());
    EXPECT_EQ(COlbrecht::C2E(QStringLiteral("张三3")), QStringLiteral("**3"));

    // Carriage returns and spaces mean nothing; 张 is listed twice, the
    // earlier line wins; the file ends without a line feed.
    WriteFile(folder.filePath("dict.txt"), "Z \xE5\xBC\xA0 \xE8\xB5\xB5\r\nS\xE4\xB8\x89 \xE5\xBC\xA0\r\n\r\nQ\xE9\x92\xB1");
    EXPECT_EQ(COlbrecht::C2E(QStringLiteral("张三赵钱李")), QStringLiteral("ZSZQ*"));

    WriteFile(folder.filePath("dict.txt"), "x\xE6\x9D\x8E\n");
    EXPECT_EQ(COlbrecht::C2E(QStringLiteral("李")), QStringLiteral("*")) << "dict.txt is read once per process";
}

TEST(Olbrecht, RangeTableOfTheCodeForm)
{
    struct Case {
        quint16 code;
        char letter;
    } const cases[] = {
        {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xC5B6, 'o'}, {0xD1B8, 'x'},
        {0xD1B9, 'y'}, {0xD7F9, 'z'}, {0xD8A1, '*'}, {0x4141, '*'}, {0xB0A0, '*'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(COlbrecht::C2E(c.code), c.letter) << std::hex << c.code;
}
