// A database backup into a ".dzp" file: the dump of one consistent snapshot
// (mariadb-dump in a single transaction, one row per INSERT) streams through
// compression into "<target>.tmp" beside the target, with the row counts of
// its tables as the manifest; only a finished, flushed file is renamed over
// the target, so a failure keeps the last good backup.
#pragma once

#include "backupconnection.h"
#include "backupjob.h"

class CDatabaseBackup {
public:
    CDatabaseBackup(const BackupConnection &connection, BackupProgressSink progress);

    BackupJobResult Run(const QString &target);

private:
    bool Dump(const QString &temporary, QString &detail);
    void Progress(const QString &text, int pos) const;

    BackupConnection m_connection;
    BackupProgressSink m_progress;
};
