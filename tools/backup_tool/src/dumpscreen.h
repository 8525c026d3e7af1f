// What a dump may hold to be loaded into the scratch database: statements on
// its own tables and nothing else. Refused: a client command (a line whose
// first word is one, a backslash outside quoted text), a statement on a
// database (USE, CREATE/ALTER/DROP DATABASE or SCHEMA) and a name qualified
// by another (`db`.`table`). Fed the dump as it streams past, before any of
// it is loaded.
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
    void Step(char c);
    void Code(char c);
    void EndWord();
    void EndLine();
    void Refuse();

    static constexpr qsizetype kShownBytes = 120;
    State m_state = State::Code;
    After m_after = After::Other;
    bool m_escaped = false;
    QByteArray m_line;           // the line's first bytes
    QByteArray m_word;           // the bare word being read, upper case
    bool m_lineStarted = false;  // a byte other than a blank seen on this line
    bool m_wordAtStart = false;  // the word is the line's first
    bool m_variable = false;     // the word follows '@'
    bool m_backslash = false;    // a backslash outside quoted text on this line
    char m_previous = '\n';
    QString m_refused;
};
