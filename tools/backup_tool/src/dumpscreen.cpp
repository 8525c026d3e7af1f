#include "dumpscreen.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The client's commands that it takes by name at the start of a line.
constexpr std::string_view kClientCommands[] = {
    "CLEAR", "CONNECT", "DELIMITER", "EDIT", "EGO", "EXIT", "GO", "HELP", "NOPAGER", "NOTEE", "NOWARNING", "PAGER",
    "PRINT", "PROMPT", "QUIT", "REHASH", "SOURCE", "STATUS", "SYSTEM", "TEE", "USE", "CHARSET", "WARNINGS"};
// Statements on a database rather than on the dump's tables; the server
// takes USE anywhere a statement starts, e.g. inside an executable comment.
constexpr std::string_view kDatabaseWords[] = {"DATABASE", "DATABASES", "SCHEMA", "SCHEMAS", "USE"};
// The first line of the client's own dumps, which puts the client into the
// sandbox mode it is started in anyway.
constexpr char kSandboxLine[] = "/*M!999999\\- enable the sandbox mode */";

// The lines of the client's dumps that name the SQL mode: saved and set to
// a list of modes, put back from what was saved. Nothing else may name it.
const QRegularExpression &ClientModeLine()
{
    static const QRegularExpression line(QStringLiteral(
        "^/\\*!(?:40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='(?<saved>[A-Z_,]*)' \\*/;"
        "|40101 SET SQL_MODE=(?:@OLD_SQL_MODE|IFNULL\\(@OLD_SQL_MODE,''\\)) \\*/;"
        "|50003 SET @saved_sql_mode +=  *@@sql_mode \\*/ ;"
        "|50003 SET sql_mode +=  *(?:'(?<set>[A-Z_,]*)'|@saved_sql_mode) \\*/ ;)$"));
    return line;
}

bool IsClientModeLine(const QString &text)
{
    const QRegularExpressionMatch match = ClientModeLine().match(text);
    const QString modes = match.captured(QStringLiteral("saved")) + u',' + match.captured(QStringLiteral("set"));
    return match.hasMatch() && !modes.contains(QLatin1String("NO_BACKSLASH_ESCAPES"));
}

// SQL_MODE itself, or a variable saving it (@OLD_SQL_MODE, @saved_sql_mode).
bool NamesSqlMode(std::string_view word)
{
    constexpr std::string_view mode = "SQL_MODE";
    return word.size() >= mode.size() && word.substr(word.size() - mode.size()) == mode;
}

// The lines of the client's dumps that name the connection's character set:
// saved, set to utf8mb4 and put back from what was saved. Nothing else may
// name it: under a set such as GBK a byte before a backslash makes one
// character with it, and the server ends a quoted text where the screen reads on.
const QRegularExpression &ClientCharsetLine()
{
    static const QRegularExpression line(QStringLiteral(
        "^/\\*!40101 SET (?:NAMES utf8mb4"
        "|@OLD_(?<saved>CHARACTER_SET_CLIENT|CHARACTER_SET_RESULTS|COLLATION_CONNECTION)=@@\\k<saved>"
        "|(?<back>CHARACTER_SET_CLIENT|CHARACTER_SET_RESULTS|COLLATION_CONNECTION)=@OLD_\\k<back>"
        "|@saved_cs_client +=  *@@character_set_client"
        "|character_set_client +=  *(?:utf8mb4|@saved_cs_client)) \\*/;$"));
    return line;
}

// A character set or collation variable, or one saving it (@OLD_CHARACTER_SET_CLIENT,
// @saved_cs_client). Known by its first bytes: none of them is longer.
bool NamesCharset(std::string_view word)
{
    for (const std::string_view part : {"CHARACTER_SET", "COLLATION_", "CS_CLIENT", "CS_RESULTS", "COL_CONNECTION"}) {
        if (word.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

template <size_t N>
bool ScreenWordIn(std::string_view word, const std::string_view (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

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
    const char *end = bytes + size;
    for (const char *p = bytes; p < end && !Refused();) {
        const char *stop = m_state == State::Code ? SkipNumbers(p, end) : Skip(p, end);
        Keep(p, stop);
        if (stop < end)
            Step(*stop++);
        p = stop;
    }
}

const char *CDumpScreen::Skip(const char *p, const char *end) const
{
    switch (m_state) {
    case State::Single:
    case State::Double: {
        if (m_escaped)
            return p;
        const char quote = m_state == State::Single ? '\'' : '"';
        while (p < end && *p != quote && *p != '\\' && *p != '\n')
            ++p;
        return p;
    }
    case State::Back:
        while (p < end && *p != '`' && *p != '\n')
            ++p;
        return p;
    case State::Comment: {
        const void *newline = std::memchr(p, '\n', static_cast<size_t>(end - p));
        return newline ? static_cast<const char *>(newline) : end;
    }
    case State::Code:
        break;
    }
    return p;
}

// The rows of an INSERT outside their quoted texts: numbers and the
// punctuation between them. Each leaves the line started, no name before it
// and at most a number being read, so only that is set for the run.
const char *CDumpScreen::SkipNumbers(const char *p, const char *end)
{
    if (m_after != After::Other || (m_wordBytes > 0 && !(m_word[0] >= '0' && m_word[0] <= '9')))
        return p;
    const char *start = p;
    bool number = m_wordBytes > 0;
    // "/*!40101SET": the server takes the digits after "/*!" as a version and
    // reads a word right after them.
    if (!number)
        m_versionNumber = m_previous == '!';
    for (; p < end; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            number = true;
        else if (ScreenWordByte(c)) {
            if (!number || m_versionNumber)
                break;
        } else if (c == ',' || c == '(' || c == ')' || c == '.' || c == '-' || c == '+' || c == ';') {
            number = false;
            m_versionNumber = false;
        } else
            break;
    }
    if (p == start)
        return p;
    m_lineStarted = true;
    m_variable = false;
    m_setting = p[-1] == ',';
    m_wordBytes = number ? 1 : 0;
    m_word[0] = '0';
    return p;
}

// Bytes skipped count as seen: the line keeps its first ones for the message,
// a back-quoted name its first ones to be screened.
void CDumpScreen::Keep(const char *from, const char *to)
{
    if (to == from)
        return;
    if (m_state == State::Back) {
        for (const char *p = from; p < to && m_nameBytes <= kWordBytes; ++p, ++m_nameBytes) {
            if (m_nameBytes < kWordBytes)
                m_name[m_nameBytes] = *p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 'a' + 'A') : *p;
        }
    }
    const qint64 room = std::min<qint64>(to - from, kShownBytes - m_lineBytes);
    if (room > 0) {
        std::memcpy(m_line + m_lineBytes, from, static_cast<size_t>(room));
        m_lineBytes += static_cast<int>(room);
    }
    m_previous = to[-1];
}

void CDumpScreen::Refuse()
{
    if (m_refused.isEmpty())
        m_refused = QString::fromUtf8(m_line, m_lineBytes).trimmed();
}

void CDumpScreen::EndWord()
{
    if (m_wordBytes == 0)
        return;
    const bool number = m_word[0] >= '0' && m_word[0] <= '9';
    const std::string_view word(m_word, static_cast<size_t>(std::min(m_wordBytes, kWordBytes)));
    if (!number && m_wordBytes <= kWordBytes && NamesSqlMode(word))
        m_sqlMode = true;
    // SET NAMES, SET CHARACTER SET, SET CHARSET, also within a list of settings.
    const bool bare = !m_variable && !number;
    if (!number && NamesCharset(word))
        m_charset = true;
    if (bare && (word == "NAMES" || (m_setting && (word == "CHARSET" || word == "CHARACTER"))))
        m_charset = true;
    m_setting = bare && word == "SET";
    if (!m_variable && !number) {
        if (m_wordBytes <= kWordBytes
            && ((m_wordAtStart && ScreenWordIn(word, kClientCommands)) || ScreenWordIn(word, kDatabaseWords)))
            Refuse();
        m_after = After::Name;
    } else {
        m_after = After::Other;
    }
    m_wordBytes = 0;
    m_variable = false;
    m_versionNumber = false;
}

// `sql_mode` names the mode as the bare word does.
void CDumpScreen::EndName()
{
    const std::string_view name(m_name, static_cast<size_t>(std::min(m_nameBytes, kWordBytes)));
    if (m_nameBytes <= kWordBytes && NamesSqlMode(name))
        m_sqlMode = true;
    if (NamesCharset(name))
        m_charset = true;
    m_setting = false;
    m_nameBytes = 0;
}

void CDumpScreen::Finish()
{
    EndLine();
}

void CDumpScreen::EndLine()
{
    EndWord();
    if (m_backslash || m_sqlMode || m_charset) {
        const QByteArray line = QByteArray(m_line, m_lineBytes).trimmed();
        if (m_backslash && line != kSandboxLine)
            Refuse();
        // A line cut at kShownBytes is not known to be one of the client's.
        if (m_sqlMode && (m_lineBytes >= kShownBytes || !IsClientModeLine(QString::fromUtf8(line))))
            Refuse();
        if (m_charset && (m_lineBytes >= kShownBytes || !ClientCharsetLine().match(QString::fromUtf8(line)).hasMatch()))
            Refuse();
    }
    m_backslash = false;
    m_sqlMode = false;
    m_charset = false;
    m_setting = false;
    // A back-quoted name or a quoted text may go on over the line's end.
    if (m_state == State::Comment)
        m_state = State::Code;
    m_lineBytes = 0;
    m_lineStarted = false;
    m_after = After::Other;
}

void CDumpScreen::Step(char c)
{
    if (m_lineBytes < kShownBytes && c != '\n')
        m_line[m_lineBytes++] = c;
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
            EndName();
        }
    } else if (m_state == State::Code) {
        Code(c);
    }
    m_previous = c;
}

void CDumpScreen::Code(char c)
{
    if (m_versionNumber && m_wordBytes > 0 && !(c >= '0' && c <= '9'))
        EndWord();
    if (ScreenWordByte(c)) {
        if (m_wordBytes == 0) {
            if (m_after == After::Dot)
                Refuse();
            m_wordAtStart = !m_lineStarted;
            m_variable = m_previous == '@';
        }
        if (m_wordBytes < kWordBytes)
            m_word[m_wordBytes] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        m_wordBytes = std::min(m_wordBytes + 1, kWordBytes + 1);
        m_lineStarted = true;
        return;
    }
    EndWord();
    const bool blank = ScreenBlank(c);
    if (c == '`' && m_after == After::Dot)
        Refuse();
    // @'name', @"name": a variable whose name the screen does not read (after
    // a quoted account name it is the account's host).
    if (m_variableAt && (c == '\'' || c == '"'))
        Refuse();
    m_variableAt = c == '@' && m_previous != '`' && m_previous != '\'' && m_previous != '"';
    if (c == '`')
        m_nameBytes = 0;
    // "-- " and "#" start a comment to the end of the line.
    if (blank && m_previous == '-' && m_lineBytes >= 3 && m_line[m_lineBytes - 3] == '-'
        && m_line[m_lineBytes - 2] == '-' && m_line[m_lineBytes - 1] == c)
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
    if (!blank) {
        m_lineStarted = true;
        m_setting = c == ',';
    }
}
