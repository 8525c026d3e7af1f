#include "dumpscreen.h"

#include <QSet>

namespace {

// The client's commands that it takes by name at the start of a line.
const QSet<QByteArray> kClientCommands = {
    "CLEAR", "CONNECT", "DELIMITER", "EDIT", "EGO", "EXIT", "GO", "HELP", "NOPAGER", "NOTEE", "NOWARNING", "PAGER",
    "PRINT", "PROMPT", "QUIT", "REHASH", "SOURCE", "STATUS", "SYSTEM", "TEE", "USE", "CHARSET", "WARNINGS"};
// Statements on a database rather than on the dump's tables.
const QSet<QByteArray> kDatabaseWords = {"DATABASE", "DATABASES", "SCHEMA", "SCHEMAS"};
// The first line of the client's own dumps, which puts the client into the
// sandbox mode it is started in anyway.
constexpr char kSandboxLine[] = "/*M!999999\\- enable the sandbox mode */";

bool ScreenWordByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
           || static_cast<unsigned char>(c) >= 0x80;
}

bool ScreenBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

void CDumpScreen::Feed(const char *bytes, qint64 size)
{
    for (qint64 i = 0; i < size && !Refused(); ++i)
        Step(bytes[i]);
}

void CDumpScreen::Refuse()
{
    if (m_refused.isEmpty())
        m_refused = QString::fromUtf8(m_line.left(kShownBytes)).trimmed();
}

void CDumpScreen::EndWord()
{
    if (m_word.isEmpty())
        return;
    const bool number = m_word[0] >= '0' && m_word[0] <= '9';
    if (!m_variable && !number) {
        if ((m_wordAtStart && kClientCommands.contains(m_word)) || kDatabaseWords.contains(m_word))
            Refuse();
        m_after = After::Name;
    } else {
        m_after = After::Other;
    }
    m_word.clear();
    m_variable = false;
}

void CDumpScreen::Finish()
{
    EndLine();
}

void CDumpScreen::EndLine()
{
    EndWord();
    if (m_backslash && m_line.trimmed() != kSandboxLine)
        Refuse();
    m_backslash = false;
    // A back-quoted name or a quoted text may go on over the line's end.
    if (m_state == State::Comment)
        m_state = State::Code;
    m_line.clear();
    m_lineStarted = false;
    m_after = After::Other;
}

void CDumpScreen::Step(char c)
{
    if (m_line.size() < kShownBytes && c != '\n')
        m_line += c;
    if (c == '\n') {
        EndLine();
        m_previous = c;
        return;
    } else if (m_state == State::Single || m_state == State::Double) {
        if (m_escaped)
            m_escaped = false;
        else if (c == '\\')
            m_escaped = true;
        else if (c == (m_state == State::Single ? '\'' : '"'))
            m_state = State::Code;
    } else if (m_state == State::Back) {
        if (c == '`') {
            m_state = State::Code;
            m_after = After::Name;
        }
    } else if (m_state == State::Code) {
        Code(c);
    }
    m_previous = c;
}

void CDumpScreen::Code(char c)
{
    if (ScreenWordByte(c)) {
        if (m_word.isEmpty()) {
            if (m_after == After::Dot)
                Refuse();
            m_wordAtStart = !m_lineStarted;
            m_variable = m_previous == '@';
        }
        m_word += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        m_lineStarted = true;
        return;
    }
    EndWord();
    const bool blank = ScreenBlank(c);
    if (c == '`' && m_after == After::Dot)
        Refuse();
    // "-- " and "#" start a comment to the end of the line.
    if (blank && m_previous == '-' && m_line.endsWith(QByteArray("--") + c))
        m_state = State::Comment;
    else if (c == '#')
        m_state = State::Comment;
    else if (c == '`')
        m_state = State::Back;
    else if (c == '\'')
        m_state = State::Single;
    else if (c == '"')
        m_state = State::Double;
    else if (c == '\\')
        m_backslash = true;
    // Blanks may stand around the dot of a qualified name.
    if (!blank && c != '`')
        m_after = c == '.' && m_after == After::Name ? After::Dot : After::Other;
    if (!blank)
        m_lineStarted = true;
}
