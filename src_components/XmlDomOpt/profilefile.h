// The one reader and writer of Windows-style profile files: Plugin.ini, the
// commission formulas, the settings files the device programs read. Read as
// the old profile calls read them: sections and keys compared without regard
// to case, the first match wins, a value trimmed and freed of the quotes
// around it, lines starting with ';' left alone; a missing file or key gives
// the caller's default. A key written is updated where it stands; a new key
// goes to the end of its section, a new section to the end of the file. The
// file is written whole with CR LF line ends, in its encoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CProfileFile {
public:
    // encoding: a codec name (e.g. "GB18030"); empty for UTF-8.
    explicit CProfileFile(const QString &path, const QByteArray &encoding = QByteArray());

    bool Exists() const { return m_exists; }
    // maxLength: the old fixed buffers cut values (0 = no limit).
    QString ReadString(const QString &section, const QString &key, const QString &fallback = QString(),
                       int maxLength = 0) const;
    // Leading blanks, an optional sign and decimal digits; text without digits gives 0.
    int ReadInt(const QString &section, const QString &key, int fallback) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // False when the file is there but could not be read, or cannot be written
    // (its folder missing): nothing is changed then.
    bool Save() const;

private:
    const QString *Find(const QString &section, const QString &key) const;

    QString m_path;
    QByteArray m_encoding;
    QStringList m_lines;
    bool m_exists = false;
    bool m_readable = true;
};
