// A database restore from a ".dzp" file. The live database changes only in
// the last step. The whole dump is first read and screened: a damaged stream,
// rows missing against the manifest, a client command or a statement on
// another database refuse the file before anything is loaded. The dump is
// then loaded, by an account with rights on it alone and by a client in
// sandbox mode, into the scratch database
// "<db>_restore", each table's secondary keys built after its rows
// (CKeysAfterRows), checked (the client's exit code, exactly the tables of the
// manifest with their row counts, CHECK TABLE), and then one RENAME TABLE
// moves the live tables into the dated safety database "<db>_backup_<time>",
// which is kept, and the restored ones into place, with the desks' writes
// held off the live tables until the rename has them. The live tables'
// names are then checked against the manifest; on a difference one RENAME
// TABLE puts the previous tables back and the restored ones, with whatever
// desks wrote since the switch, into the dated database "<db>_kept_<time>",
// which is kept. A failed listing fails the restore, never counts as "no
// tables". The scratch database is made marked as loading and dropped unless
// the switch was stranded.
//
// A restore first clears what a run killed while loading left: the load
// accounts and a scratch database marked as loading. A scratch database
// without the mark holds rows a rolled-back restore kept: its tables are
// moved to a "<db>_kept_<time>" database and the user is told, never dropped.
//
// A load the server refuses for a full disk or a key held twice says so,
// after the usual "not restored" text.
#pragma once

#include "backupconnection.h"
#include "backupjob.h"
#include "dumpmanifest.h"

#include <QDateTime>

class CBackupFile;
class CSqlClient;
struct TableTrigger;

class CDatabaseRestore {
public:
    using Clock = std::function<QDateTime()>;

    CDatabaseRestore(const BackupConnection &connection, BackupProgressSink progress,
                     BackupQuestion askOtherConnections, Clock clock = {});

    BackupJobResult Run(const QString &source);

    QString ScratchName() const;
    // "<db>_backup_<%Y%m%d%H%M%S>", with "_2", "_3"... when that one exists.
    QString SafetyName(CSqlClient &client) const;
    // "<db>_kept_<%Y%m%d%H%M%S>" likewise: restored tables kept with the rows
    // desks wrote into them.
    QString KeptName(CSqlClient &client) const;

private:
    QString DatedName(CSqlClient &client, const QString &infix) const;
    // The scratch database's name as a grant's pattern.
    QString ScratchPattern() const;
    bool ClearEarlierRun(CSqlClient &client, QString &aside, QString &detail);
    void DropLeftLoadAccounts(CSqlClient &client);
    bool ClearLeftScratch(CSqlClient &client, QString &aside, QString &detail);
    enum class Screened { Ok, Damaged, Refused };
    Screened Screen(CBackupFile &file, const CDumpManifest::Tables &tables, QString &detail);
    bool Load(CSqlClient &client, CBackupFile &file, QString &detail);
    bool Feed(const CSqlClient &loading, CBackupFile &file, QString &detail);
    bool Verify(CSqlClient &client, const CDumpManifest::Tables &tables, QString &detail);
    bool AskOtherConnections(CSqlClient &client);
    enum class Switched { Yes, No, RolledBack, Stranded };
    Switched Switch(CSqlClient &client, const CDumpManifest::Tables &tables, QString &safety, QString &kept,
                    QString &detail);
    // Empty when the database holds exactly the manifest's tables with their
    // row counts, else why not; names lists its tables.
    // counts: also each table's row count.
    QString Mismatch(CSqlClient &client, const QString &database, const CDumpManifest::Tables &tables, bool counts,
                     QStringList *names = nullptr) const;
    // underLock: statements run on the live tables once the desks are held off.
    bool MarkSummaries(CSqlClient &client, const QList<TableTrigger> &previousTriggers, const QStringList &restored);
    bool RenameHoldingDesksOff(CSqlClient &client, const QStringList &liveTables, const QString &underLock,
                               const QString &rename, QString &detail);
    void Progress(const QString &text, int pos) const;

    BackupConnection m_connection;
    BackupProgressSink m_progress;
    BackupQuestion m_ask;
    Clock m_clock;
    qint64 m_dumpBytes = 0;   // the dump's size as screened
};
