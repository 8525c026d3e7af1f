// What the module stores through: a folder or the attachment service. A key
// is "YYYY\MM\DD\<id>.<ext>", given once by Store and never reused; Fetch
// gives a local file's absolute path. Every call may come from any thread.
#pragma once

#include <QString>

class CFileStore {
public:
    virtual ~CFileStore() = default;

    // The new file's key, "" when it was not stored.
    virtual QString Store(const void *data, qint64 length, const QString &extension) const = 0;
    // The absolute path of a local copy, "" for a key that names none.
    virtual QString Fetch(const QString &key) const = 0;
    virtual bool Delete(const QString &key) const = 0;
};
