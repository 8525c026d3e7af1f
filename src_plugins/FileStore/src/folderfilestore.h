// Picture and drawing files kept in one folder. A file is written once under
// a new key "YYYY\MM\DD\<id>.<ext>" and never overwritten; a key resolves to
// the file's absolute path only when it names a file inside the folder, so a
// key read from the database or another workstation reaches nothing else.
// Every call may come from any thread.
#pragma once

#include "filestore.h"

#include <QByteArray>
#include <QDate>
#include <QString>

class CFolderFileStore : public CFileStore {
public:
    explicit CFolderFileStore(const QString &folder);

    const QString &Folder() const { return m_folder; }

    // The new file's key, "" when it could not be written.
    QString Store(const void *data, qint64 length, const QString &extension) const override
    {
        return Store(data, length, extension, QDate::currentDate());
    }
    QString Store(const void *data, qint64 length, const QString &extension, const QDate &day) const;
    // Writes a file under a key given elsewhere; false when the key is not
    // well formed or the file could not be written (a file already there
    // stays as it is).
    bool Keep(const QString &key, const void *data, qint64 length) const;
    // The absolute path of the stored file, "" for a key that names none.
    QString Fetch(const QString &key) const override;
    bool Delete(const QString &key) const override;

    // True for parts of [A-Za-z0-9._-] joined by '\' or '/', none empty, "." or "..".
    static bool IsWellFormedKey(const QString &key);

private:
    QString Resolve(const QString &key) const;
    bool WriteNew(const QString &target, const void *data, qint64 length) const;

    QString m_folder;
};
