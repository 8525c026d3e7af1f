// See profilefile.h.
#include "profilefile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

// Reads and updates single keys in profile files by loading the whole file as a list of lines.
// WriteString changes one line through PutProfileKey and writes everything back; ReadString
// searches the same list. Section and key names match regardless of case, and the first match
// wins.
QStringList ReadProfileLines(const QString &path, bool *readable)
{
    QFile file(path);
    *readable = true;
    // A missing file counts as readable and empty, so WriteString can create it. An existing file
    // that cannot be opened is an error, which keeps it from being replaced by a single key.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        *readable = false;
        return {};
    }
    QStringDecoder decoder("GB18030");
    QString text = decoder(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // The final line end yields an empty last piece; left in, it would add a blank line with each
    // write.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsSectionLine(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'[') || !trimmed.endsWith(u']'))
        return false;
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

bool IsKeyLine(const QString &line, const QString &key)
{
    // Requires at least one character before the equals sign.
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

// Index of the section's header line, -1 when missing.
qsizetype FindProfileSection(const QStringList &lines, const QString &section)
{
    QString name;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (IsSectionLine(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PutProfileKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + u'=' + value;
    const qsizetype header = FindProfileSection(lines, section);
    if (header < 0) {
        lines << u'[' + section + u']' << entry;
        return;
    }
    // Remembers the last non-blank line, so a new key lands before the blank lines that separate
    // this section from the next.
    qsizetype lastEntry = header;
    QString name;
    for (qsizetype i = header + 1; i < lines.size() && !IsSectionLine(lines[i], &name); ++i) {
        if (IsKeyLine(lines[i], key)) {
            lines[i] = entry;
            return;
        }
        if (!lines[i].trimmed().isEmpty())
            lastEntry = i;
    }
    lines.insert(lastEntry + 1, entry);
}

} // namespace

namespace ProfileFile {

bool WriteString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    bool readable = false;
    QStringList lines = ReadProfileLines(path, &readable);
    if (!readable)
        return false;
    PutProfileKey(lines, section, key, value);
    QStringEncoder encoder("GB18030");
    QByteArray bytes = encoder(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

QString ReadString(const QString &path, const QString &section, const QString &key)
{
    bool readable = false;
    const QStringList lines = ReadProfileLines(path, &readable);
    const qsizetype header = FindProfileSection(lines, section);
    if (header < 0)
        return {};
    QString name;
    for (qsizetype i = header + 1; i < lines.size() && !IsSectionLine(lines[i], &name); ++i)
        if (IsKeyLine(lines[i], key))
            return lines[i].mid(lines[i].indexOf(u'=') + 1);
    return {};
}

} // namespace ProfileFile
