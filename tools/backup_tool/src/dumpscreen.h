// What a dump may hold to be loaded into the scratch database: statements on
// its own tables and nothing else. Refused: a client command (a line whose
// first word is one, a backslash outside quoted text), a statement on a
// database (USE anywhere, CREATE/ALTER/DROP DATABASE or SCHEMA) and a name qualified
// by another (`db`.`table`), and a line naming the SQL mode (SQL_MODE,
// @@sql_mode, a variable saving it) other than the client's own dump lines
// that save it, set it to a list without NO_BACKSLASH_ESCAPES and put it
// back: with that mode the server ends 'a\' where the screen reads on, so
// the screen and the server would disagree on where a statement ends. The
// loader starts with that mode off. Likewise a line that sets the names, the
// character set or a character_set_% / collation_% variable (or names a
// variable saving one), other than the client's own lines that save them,
// set utf8mb4 and put them back: the loader starts in utf8mb4, where no byte
// of a character is a backslash. A variable's name in quotes is refused
// too (it could hide the saved mode's name). Fed the dump as it streams past, before any of
// it is loaded. Quoted text and comments are skipped a run at a time, so a
// year's rows pass at the speed of reading them.
#pragma once

#include <QByteArray>
#include <QString>

class CDumpScreen {
public:
    void Feed(const char *bytes, qint64 size);
    // The end of the dump: its last line is screened too.
    void Finish();
    bool Refused() const { return !m_refused.isEmpty(); }
    // The start of the first refused line.
    const QString &RefusedLine() const { return m_refused; }

private:
    enum class State { Code, Single, Double, Back, Comment };
    enum class After { Other, Name, Dot };   // what the last bytes of code were
    // The bytes from p on that change nothing in this state, up to the first that may.
    const char *Skip(const char *p, const char *end) const;
    const char *SkipNumbers(const char *p, const char *end);
    void Keep(const char *from, const char *to);
    void Step(char c);
    void Code(char c);
    void EndWord();
    void EndName();
    void EndLine();
    void Refuse();

    // Holds the client's longest line that sets the SQL mode.
    static constexpr int kShownBytes = 320;
    // Longer than every word screened for: a longer word is only known as longer.
    static constexpr int kWordBytes = 24;
    State m_state = State::Code;
    After m_after = After::Other;
    bool m_escaped = false;
    char m_line[kShownBytes];    // the line's first bytes
    int m_lineBytes = 0;
    char m_word[kWordBytes];     // the bare word being read, upper case
    int m_wordBytes = 0;         // its whole length, also past kWordBytes
    bool m_lineStarted = false;  // a byte other than a blank seen on this line
    bool m_wordAtStart = false;  // the word is the line's first
    bool m_variable = false;     // the word follows '@'
    bool m_backslash = false;    // a backslash outside quoted text on this line
    bool m_sqlMode = false;      // a word of code on this line names the SQL mode
    bool m_charset = false;      // a word or name of code on this line names the character set
    bool m_setting = false;      // the last code was SET or a comma: a setting may follow
    bool m_versionNumber = false; // the number being read follows "/*!": a word may follow it
    char m_name[kWordBytes];     // the back-quoted name being read, upper case
    int m_nameBytes = 0;         // its whole length, also past kWordBytes
    bool m_variableAt = false;   // the last byte of code was the '@' of a variable
    char m_previous = '\n';
    QString m_refused;
};
