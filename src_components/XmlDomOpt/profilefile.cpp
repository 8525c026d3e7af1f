// See profilefile.h.
#include "profilefile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <climits>

namespace {

// Holds a profile file in memory as a list of lines, answers lookups from that list and writes it
// back whole. The constructor decodes and splits the file, Find walks the lines for both read
// methods, and WriteString changes the list alone, so an edit reaches the disk only with Save.
// Comments, blank lines and unknown entries stay in the list as they were read. A missing file
// starts as an empty list that can be filled and saved, whereas one that could not be opened
// blocks Save.
bool IsProfileSection(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// The key of a "key=value" line; empty for other lines.
QString ProfileKey(const QString &line)
{
    if (line.trimmed().startsWith(u';'))
        return {};
    // The first '=' divides the line, and "=x" has no key; callers test for the empty key, which
    // would otherwise match an empty search key.
    const qsizetype equals = line.indexOf(u'=');
    return equals > 0 ? line.left(equals).trimmed() : QString();
}

QString ProfileValue(const QString &line)
{
    const QString value = line.mid(line.indexOf(u'=') + 1).trimmed();
    // One pair of equal quotes is taken off, and blanks inside it stay; the size test keeps a lone
    // quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

CProfileFile::CProfileFile(const QString &path, const QByteArray &encoding)
    : m_path(path), m_encoding(encoding)
{
    QFile file(path);
    if (!file.exists())
        return;
    m_exists = true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_readable = false;
        return;
    }
    QString text;
    if (m_encoding.isEmpty()) {
        text = QString::fromUtf8(file.readAll());
    } else {
        QStringDecoder decoder(m_encoding.constData());
        text = decoder(file.readAll());
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    // Text ending in a line end splits into one empty piece too many: "a\nb\n" gives "a", "b" and
    // "". Without this, each load and save would add a blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Goes on past the end of a matching section, so a section that occurs twice is searched in both
// places. The pointer leads into m_lines and must not be kept across a WriteString.
const QString *CProfileFile::Find(const QString &section, const QString &key) const
{
    bool inSection = false;
    QString name;
    for (const QString &line : m_lines) {
        if (IsProfileSection(line, &name)) {
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && ProfileKey(line).compare(key, Qt::CaseInsensitive) == 0 && !ProfileKey(line).isEmpty())
            return &line;
    }
    return nullptr;
}

QString CProfileFile::ReadString(const QString &section, const QString &key, const QString &fallback, int maxLength) const
{
    const QString *line = Find(section, key);
    if (!line)
        return fallback;
    const QString value = ProfileValue(*line);
    return maxLength > 0 ? value.left(maxLength) : value;
}

int CProfileFile::ReadInt(const QString &section, const QString &key, int fallback) const
{
    const QString *line = Find(section, key);
    if (!line)
        return fallback;
    const QString text = ProfileValue(*line);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    // isDigit() also accepts digits of other scripts, hence the ASCII test; "12abc" gives 12.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        // Stops before a long run of digits can overflow the long long.
        if (value > INT_MAX)
            break;
    }
    return static_cast<int>(negative ? -value : value);
}

void CProfileFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + u'=' + value;
    QString name;
    qsizetype header = -1;
    for (qsizetype i = 0; i < m_lines.size() && header < 0; ++i) {
        if (IsProfileSection(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            header = i;
    }
    if (header < 0) {
        m_lines << u'[' + section + u']' << entry;
        return;
    }
    // Starting at the header puts the first entry of an empty section right below it. With "[A]",
    // "x=1", "", "[B]" the new entry goes to index 2, before the blank line.
    qsizetype lastEntry = header;
    for (qsizetype i = header + 1; i < m_lines.size() && !IsProfileSection(m_lines[i], &name); ++i) {
        if (ProfileKey(m_lines[i]).compare(key, Qt::CaseInsensitive) == 0 && !ProfileKey(m_lines[i]).isEmpty()) {
            m_lines[i] = entry;
            return;
        }
        if (!m_lines[i].trimmed().isEmpty())
            lastEntry = i;
    }
    m_lines.insert(lastEntry + 1, entry);
}

bool CProfileFile::Save() const
{
    // m_lines is empty when the file could not be opened; writing it would wipe out the contents.
    if (!m_readable)
        return false;
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes;
    if (m_encoding.isEmpty()) {
        bytes = text.toUtf8();
    } else {
        QStringEncoder encoder(m_encoding.constData());
        bytes = encoder(text);
    }
    // QSaveFile writes to a temporary file and replaces the target at commit(), which also reports
    // a failed write.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}
