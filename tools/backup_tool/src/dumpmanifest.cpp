#include "dumpmanifest.h"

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

} // namespace

void CDumpManifest::Feed(const char *bytes, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            EndLine();
            continue;
        }
        if (m_head.size() < kHeadBytes)
            m_head += bytes[i];
    }
}

void CDumpManifest::EndLine()
{
    if (const QString table = ManifestQuotedName(m_head, "INSERT INTO `"); !table.isEmpty())
        Count(table, true);
    else if (const QString created = ManifestQuotedName(m_head, "CREATE TABLE `"); !created.isEmpty())
        Count(created, false);
    m_head.clear();
}

void CDumpManifest::Count(const QString &table, bool row)
{
    for (auto &entry : m_tables) {
        if (entry.first == table) {
            entry.second += row ? 1 : 0;
            return;
        }
    }
    m_tables.append({table, row ? 1 : 0});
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
