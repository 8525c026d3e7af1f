/*
 * Parses the whole profile once in the constructor into a map of sections, each a map of keys to
 * text. Section and key names are lower-cased on storing and again in find, which makes lookups
 * ignore case. readString and readInt both go through find and return the fallback only when the
 * key is absent, not when its value is empty.
 */
#include "profilefile.h"

#include <QFile>

#include <climits>

namespace {

QString unquoted(QString value)
{
    // Only a matching pair is removed, and only one: "a" loses its quotes, while a lone quote
    // character stays because the size must be at least 2.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

ProfileFile::ProfileFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;
    QString section;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const int close = line.indexOf(']');
            // A header without a closing bracket takes the rest of the line as its name.
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf('=');
        // Skips lines without an equals sign and lines with nothing before it. Only the first sign
        // separates, so a=b=c stores "b=c" under a.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // A section that appears twice continues the same map, so the first value of a key wins
        // across both parts.
        QHash<QString, QString> &keys = m_sections[section];
        if (!keys.contains(key))
            keys.insert(key, unquoted(line.mid(eq + 1).trimmed()));
    }
}

const QString *ProfileFile::find(const QString &section, const QString &key) const
{
    const auto s = m_sections.constFind(section.toLower());
    if (s == m_sections.cend())
        return nullptr;
    const auto k = s->constFind(key.toLower());
    // Points into m_sections, which only the constructor fills, so it stays valid as long as this
    // object is left unchanged.
    return k == s->cend() ? nullptr : &*k;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &fallback,
                                int maxLength) const
{
    const QString *value = find(section, key);
    if (!value)
        return fallback;
    return maxLength > 0 ? value->left(maxLength) : *value;
}

int ProfileFile::readInt(const QString &section, const QString &key, int fallback) const
{
    const QString *stored = find(section, key);
    if (!stored)
        return fallback;
    const QString text = stored->trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps the subtraction of '0'
    // correct.
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > INT_MAX)
            break;
    }
    return static_cast<int>(negative ? -value : value);
}
