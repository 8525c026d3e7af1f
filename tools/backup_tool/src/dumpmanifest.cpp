#include "dumpmanifest.h"

#include <algorithm>

namespace {

// The back-quoted name right after prefix, a doubled back-quote standing
// for one; empty when the line does not start so or the name is cut.
QString ManifestQuotedName(const QByteArray &line, const QByteArray &prefix)
{
    if (!line.startsWith(prefix))
        return {};
    QByteArray name;
    for (qsizetype i = prefix.size(); i < line.size(); ++i) {
        if (line[i] != '`') {
            name += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '`') {
            name += '`';
            ++i;
            continue;
        }
        return QString::fromUtf8(name);
    }
    return {};
}

// The bytes outside quoted text that count rows, open a quote or end a statement or line.
bool ManifestMarks(char c)
{
    switch (c) {
    case '\'':
    case '"':
    case '`':
    case '(':
    case ')':
    case ';':
    case '\n':
        return true;
    default:
        return false;
    }
}

} // namespace

void CDumpManifest::Feed(const char *bytes, qint64 size)
{
    const char *end = bytes + size;
    for (const char *p = bytes; p < end;) {
        // Up to the next byte that may count, quote, end the statement or the
        // line, the bytes change nothing but the statement's head: passed over
        // a run at a time.
        const char *stop = p;
        if (m_quote == '`') {
            while (stop < end && *stop != '`' && *stop != '\n')
                ++stop;
        } else if (m_quote != 0 && !m_escaped) {
            while (stop < end && *stop != m_quote && *stop != '\\' && *stop != '\n')
                ++stop;
        } else if (m_quote == 0 && !m_escaped) {
            while (stop < end && !ManifestMarks(*stop))
                ++stop;
        }
        if (stop > p && m_head.size() < kHeadBytes)
            m_head.append(p, std::min<qint64>(stop - p, kHeadBytes - m_head.size()));
        if (stop == end)
            return;
        p = stop + 1;
        const char c = *stop;
        if (c == '\n') {
            EndLine();
            continue;
        }
        if (m_head.size() < kHeadBytes)
            m_head += c;
        // Each row of an INSERT is one parenthesis opened outside quotes.
        if (m_escaped) {
            m_escaped = false;
        } else if (m_quote != 0) {
            if (c == '\\' && m_quote != '`')
                m_escaped = true;
            else if (c == m_quote)
                m_quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            m_quote = c;
        } else if (c == '(') {
            m_tuples += m_depth == 0 ? 1 : 0;
            ++m_depth;
        } else if (c == ')') {
            --m_depth;
        } else if (c == ';' && m_depth == 0) {
            m_statementEnded = true;
        }
    }
}

void CDumpManifest::EndLine()
{
    // An INSERT's rows follow on its line or, one to a line, on the next.
    if (const QString table = ManifestQuotedName(m_head, "INSERT INTO `"); !table.isEmpty())
        m_insertTable = table;
    else if (const QString created = ManifestQuotedName(m_head, "CREATE TABLE `"); !created.isEmpty())
        Count(created, 0);
    if (!m_insertTable.isEmpty())
        Count(m_insertTable, m_tuples);
    if (m_statementEnded) {
        m_insertTable.clear();
        m_depth = 0;
        m_statementEnded = false;
    }
    m_head.clear();
    m_tuples = 0;
}

void CDumpManifest::Count(const QString &table, qint64 rows)
{
    for (auto &entry : m_tables) {
        if (entry.first == table) {
            entry.second += rows;
            return;
        }
    }
    m_tables.append({table, rows});
}

QByteArray CDumpManifest::Text() const
{
    QByteArray text;
    for (const auto &[table, rows] : m_tables)
        text += table.toUtf8() + '\t' + QByteArray::number(rows) + '\n';
    return text;
}

bool CDumpManifest::Parse(const QByteArray &text, Tables &tables)
{
    tables.clear();
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.lastIndexOf('\t');
        bool ok = false;
        const qint64 rows = tab > 0 ? line.mid(tab + 1).toLongLong(&ok) : -1;
        if (!ok || rows < 0)
            return false;
        tables.append({QString::fromUtf8(line.left(tab)), rows});
    }
    return true;
}
