// The quoting helper's exact output; that it equals the client library's
// escaping is checked against a live connection in the database module's tests.
#include "sqlquote.h"

#include <gtest/gtest.h>

// The seven are the single quote, the double quote, the backslash, newline, carriage return, NUL
// and 0x1a. The last case shows that backquotes, LIKE wildcards, tabs and Chinese text pass
// unchanged.
TEST(SqlQuote, EscapesExactlyTheSevenSpecialCharacters)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"O'Brien", R"('O\'Brien')"},
        {R"(say "hi")", R"('say \"hi\"')"},
        {"C:\\dir\\", R"('C:\\dir\\')"},
        {"a\nb\rc", R"('a\nb\rc')"},
        {QString("x") + QChar(0) + "y", R"('x\0y')"},
        {QString("z") + QChar(0x1a), R"('z\Z')"},
        {"x'; drop table t; --", R"('x\'; drop table t; --')"},
        {"张三`%_\t", "'张三`%_\t'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlQuote(c.in), c.out) << c.in.toStdString();
}

// An empty list becomes NULL, so IN (NULL) still parses and matches no row, while a list holding
// one empty text becomes ''. Order and duplicates are kept.
TEST(SqlQuote, ListsJoinEachQuotedValueAndStayValidWhenEmpty)
{
    struct Case {
        QStringList in;
        QString out;
    };
    const Case cases[] = {
        {{}, "NULL"},
        {{""}, "''"},
        {{"a"}, "'a'"},
        {{"a", "b", "a"}, "'a','b','a'"},
        {{"O'Brien", "C:\\", "x,y"}, R"('O\'Brien','C:\\','x,y')"},
        {{"') or 1=1 -- ", "NULL"}, R"('\') or 1=1 -- ','NULL')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlQuoteList(c.in), c.out) << c.in.join('|').toStdString();
}

TEST(SqlQuote, NamesDoubleTheirBackQuotes)
{
    EXPECT_EQ(SqlQuoteName("zv"), "`zv`");
    EXPECT_EQ(SqlQuoteName("a`b"), "`a``b`");
}

// Typed text is escaped twice, for LIKE and then for the string literal. So 50% becomes 50\% and
// then 50\\%, and a single backslash ends up as four. The outer wildcards are added unescaped, and
// empty input gives %%, which matches any text.
TEST(SqlQuote, LikePatternsKeepTypedWildcardsAndEscapesLiteral)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"", "'%%'"},
        {"139", "'%139%'"},
        {"50%", R"('%50\\%%')"},
        {"a_b", R"('%a\\_b%')"},
        {"C:\\", R"('%C:\\\\%')"},
        {"欧'阳", R"('%欧\'阳%')"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqlLikeContains(c.in), c.out) << c.in.toStdString();
}
