/*
 * Passes a dump through line by line and holds back what it must see whole. Feed cuts the chunks
 * into lines, Line collects a CREATE TABLE up to its closing bracket, and EndCreate decides which
 * keys leave it and puts them in m_keys, from where AddKeys later writes them. Chunks may break
 * anywhere but must come in order, and Finish has to follow the last one, or held lines and owed
 * keys are lost.
 */
#include "keysafterrows.h"

#include <cstring>

namespace {

constexpr char kKeysCreate[] = "CREATE TABLE `";
constexpr char kKeysUnlock[] = "UNLOCK TABLES;\n";

// The back-quoted name starting at from ("`a``b`"), empty when it is not closed.
QByteArray KeysQuotedName(const QByteArray &text, qsizetype from)
{
    if (from >= text.size() || text[from] != '`')
        return {};
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text[i] != '`')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '`') {
            ++i;
            continue;
        }
        return text.mid(from, i + 1 - from);
    }
    return {};
}

// The definition without its indent, trailing comma and line end.
QByteArray KeysDefinition(const QByteArray &line)
{
    QByteArray definition = line.trimmed();
    if (definition.endsWith(','))
        definition.chop(1);
    return definition;
}

// The auto-increment column's quoted name among the definitions, or empty.
QByteArray KeysAutoColumn(const QByteArrayList &definitions)
{
    for (const QByteArray &line : definitions) {
        const QByteArray definition = KeysDefinition(line);
        if (definition.startsWith('`') && definition.contains(" AUTO_INCREMENT"))
            return KeysQuotedName(definition, 0);
    }
    return {};
}

// A plain or unique key of names, prefix lengths and punctuation alone, not
// starting with the auto-increment column: it may be added after the rows.
bool KeysMayWait(const QByteArray &definition, const QByteArray &autoColumn)
{
    // The index of the name's opening quote: 4 after KEY, 11 after UNIQUE KEY. In KEY `ix`
    // (`a`,`b`(10)) the first quoted name is the key's own, so `a` becomes first. A letter outside
    // the quotes, as in USING BTREE, makes the key stay.
    qsizetype at = definition.startsWith("KEY `") ? 4 : definition.startsWith("UNIQUE KEY `") ? 11 : -1;
    if (at < 0)
        return false;
    QByteArray first;
    bool afterName = false;
    while (at < definition.size()) {
        const char c = definition[at];
        if (c == '`') {
            const QByteArray name = KeysQuotedName(definition, at);
            if (name.isEmpty())
                return false;
            if (afterName && first.isEmpty())
                first = name;
            afterName = true;
            at += name.size();
            continue;
        }
        if (!std::strchr(" (),0123456789", c))
            return false;
        ++at;
    }
    return !first.isEmpty() && first != autoColumn;
}

} // namespace

void CKeysAfterRows::Feed(const char *bytes, qint64 size, QByteArray &out)
{
    const char *end = bytes + size;
    for (const char *p = bytes; p < end;) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *stop = newline ? newline + 1 : end;
        if (m_passing) {
            out.append(p, stop - p);
            m_passing = newline == nullptr;
            p = stop;
            continue;
        }
        m_line.append(p, stop - p);
        p = stop;
        if (newline) {
            Line(m_line, out);
            // 64 bytes without a line end rule out the shorter UNLOCK TABLES; line, and the start
            // settles CREATE TABLE. Lines inside a held statement are kept whole, since EndCreate
            // needs their ends.
            m_line.clear();
        } else if (m_held.isEmpty() && m_line.size() >= kDecideBytes && !m_line.startsWith(kKeysCreate)) {
            // A row or a statement of no concern here: the rest of it passes.
            out += m_line;
            m_line.clear();
            m_passing = true;
        } else if (m_line.size() + m_heldBytes > kHeldBytes) {
            // Giving up changes nothing in the dump: the lines go out as read, and with m_held
            // empty the rest of the statement passes through Line with its keys.
            out += m_held.join() + m_line;
            m_held.clear();
            m_heldBytes = 0;
            m_line.clear();
            m_passing = true;
        }
    }
}

void CKeysAfterRows::Line(const QByteArray &line, QByteArray &out)
{
    if (!m_held.isEmpty()) {
        m_held << line;
        m_heldBytes += line.size();
        if (line.startsWith(')'))
            EndCreate(out);
        return;
    }
    if (line.startsWith(kKeysCreate) && line.endsWith(" (\n")
        && !KeysQuotedName(line, qsizetype(sizeof(kKeysCreate)) - 2).isEmpty()) {
        // A table whose rows did not end in UNLOCK TABLES; still has keys owed, and the next
        // EndCreate could overwrite them.
        AddKeys(out);
        m_held << line;
        m_heldBytes = line.size();
        return;
    }
    out += line;
    if (line == kKeysUnlock)
        AddKeys(out);
}

void CKeysAfterRows::EndCreate(QByteArray &out)
{
    const QByteArray head = m_held.first(), tail = m_held.last();
    const QByteArrayList definitions = m_held.mid(1, m_held.size() - 2);
    m_held.clear();
    m_heldBytes = 0;
    const QByteArray autoColumn = KeysAutoColumn(definitions);
    // Only the keys behind the last one that stays wait: the table lists its
    // keys in the dump's order.
    QByteArrayList kept, keys;
    // Read backwards, so the first line that must stay ends the moving. Of KEY a, KEY b with a
    // comment and KEY c, only c waits: a would qualify but stands before b.
    for (qsizetype i = definitions.size() - 1; i >= 0; --i) {
        const QByteArray &line = definitions.at(i);
        const QByteArray definition = KeysDefinition(line);
        if (kept.isEmpty() && KeysMayWait(definition, autoColumn))
            keys.prepend(definition);
        else
            kept.prepend(line.left(line.size() - (line.endsWith(",\n") ? 2 : 1)));
    }
    // With no line kept the table would have no columns, so the statement goes out as it came.
    if (kept.isEmpty())
        keys.clear();
    out += head;
    if (keys.isEmpty()) {
        out += definitions.join() + tail;
        return;
    }
    out += kept.join(",\n") + '\n' + tail;
    m_table = KeysQuotedName(head, qsizetype(sizeof(kKeysCreate)) - 2);
    m_keys = keys;
}

void CKeysAfterRows::AddKeys(QByteArray &out)
{
    if (m_keys.isEmpty())
        return;
    out += "ALTER TABLE " + m_table + " ADD " + m_keys.join(", ADD ") + ";\n";
    m_keys.clear();
    m_table.clear();
}

void CKeysAfterRows::Finish(QByteArray &out)
{
    // An unfinished statement or line goes out as it stands, ahead of the owed keys.
    out += m_held.join() + m_line;
    m_held.clear();
    m_heldBytes = 0;
    m_line.clear();
    m_passing = false;
    AddKeys(out);
}
