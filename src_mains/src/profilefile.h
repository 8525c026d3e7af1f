// Reads Windows-style profile files (Plugin.ini) the way the old profile calls
// did: sections and keys compared without regard to case, first match wins,
// a missing file or key gives the caller's default.
#pragma once

#include <QHash>
#include <QString>

class ProfileFile {
public:
    explicit ProfileFile(const QString &path);

    bool exists() const { return m_exists; }
    // maxLength: the old fixed buffers cut values (0 = no limit).
    QString readString(const QString &section, const QString &key, const QString &fallback = QString(),
                       int maxLength = 0) const;
    // Leading blanks, an optional sign and decimal digits; text without digits gives 0.
    int readInt(const QString &section, const QString &key, int fallback) const;

private:
    const QString *find(const QString &section, const QString &key) const;

    bool m_exists = false;
    QHash<QString, QHash<QString, QString>> m_sections;   // lower-case names
};
