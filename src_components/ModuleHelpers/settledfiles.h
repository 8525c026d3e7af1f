// Files a device or another program may still be writing are left alone: a
// file counts as finished once its size and modification time held from one
// look at its folder to the next. One rule for every watched folder.
#pragma once

#include <QDateTime>
#include <QFileInfoList>
#include <QHash>
#include <QString>

class CSettledFiles {
public:
    // The entries whose size and time equal those seen at the previous call;
    // this call's stamps are kept for the next, and paths not listed now are
    // forgotten. Empty files never settle.
    QFileInfoList Settled(const QFileInfoList &entries);
    // A path taken or moved away: when it appears again it starts afresh.
    void Forget(const QString &path) { m_seen.remove(path); }

private:
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const FileStamp &) const = default;
    };
    QHash<QString, FileStamp> m_seen;
};
