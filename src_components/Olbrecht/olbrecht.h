// Pinyin initials of a text: one letter per Chinese character, every other
// character kept as it is. Forms put the result into the records' spell
// columns, by which the search edits find records from typed initials.
// The letters come from dict.txt beside this library (one line per letter:
// the letter, then the characters that take it), loaded once per process.
#pragma once

#include <QString>
#include <QtGlobal>

class COlbrecht
{
public:
    COlbrecht() = default;
    COlbrecht(const COlbrecht &) = default;
    COlbrecht &operator=(const COlbrecht &) = default;
    virtual ~COlbrecht();

    // The form the modules call; same as C2EDict.
    static QString C2E(const QString &text);
    // The initials of a name as a search-key column of maxLength characters
    // stores them (0: no limit): cut whole characters at the column's end,
    // so a long name is still saved; the name itself keeps every character.
    static QString SearchKey(const QString &text, int maxLength);
    // The first maxLength characters (code points, as the server counts
    // them) of a text; all of it when maxLength is 0.
    static QString CutToColumn(const QString &text, int maxLength);
    // Letters from dict.txt; '*' for a character no line lists. Only the
    // first 99 bytes count, a Chinese character being two: a character cut
    // by that limit gives '*'.
    static QString C2EDict(const QString &text);
    // The initial of the first character of the text, or '*'.
    static char C2EDictWord(const QString &character);
    // The initial of a GB2312 code (first byte high) by the fixed ranges of
    // the level-1 characters; '*' outside them.
    static char C2E(quint16 gbCode);
    // Reads dict.txt unless the dictionary already holds it; a missing file
    // leaves it empty, and the next conversion tries again.
    static void LoadDict();

    // Where dict.txt is looked for; empty means beside the library. Drops
    // what was loaded. Not to be called while other threads convert.
    static void SetDictFolder(const QString &folder);
};
