// A database restore from a ".dzp" file. The live database changes only in
// the last step: the dump is loaded into the scratch database
// "<db>_restore", checked (the client's exit code, exactly the tables of the
// manifest with their row counts, CHECK TABLE), and then one RENAME TABLE
// moves the live tables into the dated safety database "<db>_backup_<time>",
// which is kept, and the restored ones into place. The live tables are then
// checked against the manifest again; on any difference one RENAME TABLE
// puts the previous tables back. A failed listing fails the restore, never
// counts as "no tables". The scratch database is dropped unless putting the
// previous tables back failed.
#pragma once

#include "backupconnection.h"
#include "backupjob.h"
#include "dumpmanifest.h"

#include <QDateTime>

class CBackupFile;
class CSqlClient;

class CDatabaseRestore {
public:
    using Clock = std::function<QDateTime()>;

    CDatabaseRestore(const BackupConnection &connection, BackupProgressSink progress,
                     BackupQuestion askOtherConnections, Clock clock = {});

    BackupJobResult Run(const QString &source);

    QString ScratchName() const;
    // "<db>_backup_<%Y%m%d%H%M%S>", with "_2", "_3"... when that one exists.
    QString SafetyName(CSqlClient &client) const;

private:
    bool Load(CSqlClient &client, CBackupFile &file, QString &detail);
    bool Verify(CSqlClient &client, const CDumpManifest::Tables &tables, QString &detail);
    bool AskOtherConnections(CSqlClient &client);
    enum class Switched { Yes, No, RolledBack, Stranded };
    Switched Switch(CSqlClient &client, const CDumpManifest::Tables &tables, QString &safety, QString &detail);
    // Empty when the database holds exactly the manifest's tables with their
    // row counts, else why not; names lists its tables.
    QString Mismatch(CSqlClient &client, const QString &database, const CDumpManifest::Tables &tables,
                     QStringList *names = nullptr) const;
    void Progress(const QString &text, int pos) const;

    BackupConnection m_connection;
    BackupProgressSink m_progress;
    BackupQuestion m_ask;
    Clock m_clock;
};
