#include "databaserestore.h"

#include "backupfile.h"
#include "backuptexts.h"
#include "dumpscreen.h"
#include "heldsession.h"
#include "keysafterrows.h"
#include "sqlclient.h"
#include "tabletriggers.h"
#include "zstream.h"

#include "keptsummary.h"
#include "restoreaside.h"
#include "sqlquote.h"
#include "trace.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

constexpr qint64 kRestoreReadBytes = 256 * 1024;
// A desk's transaction on a live table may run this long before the switch gives up.
constexpr int kRestoreLockWaitSeconds = 60;
constexpr unsigned long kRestorePollMs = 20;

QString RestoreTableName(const QString &database, const QString &table)
{
    return SqlQuoteName(database) + u'.' + SqlQuoteName(table);
}

// "from.t TO to.t" for each table, for one RENAME TABLE; to.n for n of names when given.
QStringList RestoreMoves(const QStringList &tables, const QString &from, const QString &to,
                         const QStringList &names = {})
{
    QStringList moves;
    for (qsizetype i = 0; i < tables.size(); ++i)
        moves << RestoreTableName(from, tables.at(i)) + QStringLiteral(" TO ")
                     + RestoreTableName(to, names.isEmpty() ? tables.at(i) : names.at(i));
    return moves;
}

// The names the live tables take while they stand aside in their database.
QStringList RestoreAsideNames(const QStringList &tables)
{
    QStringList names;
    for (const QString &table : tables)
        names << table.left(50) + QLatin1String(KeptSummary::kAsideSuffix);
    return names;
}

// The summaries among the restored tables: a summary's triggers are named
// after it and sit on the tables it sums.
QStringList RestoreSummaries(const QList<TableTrigger> &triggers, const QStringList &restored)
{
    QStringList summaries;
    for (const TableTrigger &trigger : triggers) {
        QString summary;
        for (qsizetype at = trigger.name.indexOf(u'_'); at > 0; at = trigger.name.indexOf(u'_', at + 1)) {
            const QString prefix = trigger.name.left(at);
            if (prefix != trigger.table && restored.contains(prefix))
                summary = prefix;
        }
        if (!summary.isEmpty() && !summaries.contains(summary))
            summaries << summary;
    }
    return summaries;
}

// The live database's triggers of the tables restored, as made now; the
// backup's own only where the live database has none of that name.
QList<TableTrigger> RestoredTriggers(const QList<TableTrigger> &previous, const QList<TableTrigger> &dumped,
                                     const QStringList &restored)
{
    QList<TableTrigger> made;
    QStringList names;
    for (const TableTrigger &trigger : previous) {
        if (restored.contains(trigger.table)) {
            made << trigger;
            names << trigger.name;
        }
    }
    for (const TableTrigger &trigger : dumped) {
        if (!names.contains(trigger.name))
            made << trigger;
    }
    return made;
}

// The scratch database's mark while a restore loads into it: a scratch
// database so marked holds nothing but a load, and goes.
constexpr char kLoadingMark[] = "sorvandt: loading";
const QString kLoadUserPrefix = QStringLiteral("sorvandt_load_");

// What the user can do about a load the server refused, from the client's
// text; empty when it says nothing he can act on.
QString RestoreFailureReason(const QString &detail, qint64 dumpBytes)
{
    // 1114 a table is full, 1021 the disk is full, 3 a file could not be written.
    static const QRegularExpression full(QStringLiteral("^ERROR (1114|1021|3) \\("), QRegularExpression::MultilineOption);
    static const QRegularExpression duplicate(QStringLiteral("^ERROR 1062 .*Duplicate entry '(.*)' for key '([^']*)'"),
                                              QRegularExpression::MultilineOption);
    if (full.match(detail).hasMatch())
        return QString::fromUtf8(BackupTexts::kRestoreDiskFull)
            .arg(QString::number(std::max<qint64>(1, (dumpBytes * 2 + (1 << 20) - 1) >> 20)));
    const QRegularExpressionMatch twice = duplicate.match(detail);
    if (twice.hasMatch())
        return QString::fromUtf8(BackupTexts::kRestoreDuplicateKey).arg(twice.captured(1), twice.captured(2));
    return {};
}

} // namespace

CDatabaseRestore::CDatabaseRestore(const BackupConnection &connection, BackupProgressSink progress,
                                   BackupQuestion askOtherConnections, Clock clock)
    : m_connection(connection), m_progress(std::move(progress)), m_ask(std::move(askOtherConnections)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void CDatabaseRestore::Progress(const QString &text, int pos) const
{
    if (m_progress)
        m_progress(text, pos);
}

QString CDatabaseRestore::ScratchName() const
{
    return m_connection.database + QStringLiteral("_restore");
}

QString CDatabaseRestore::SafetyName(CSqlClient &client) const
{
    return DatedName(client, QStringLiteral("_backup_"));
}

QString CDatabaseRestore::KeptName(CSqlClient &client) const
{
    return DatedName(client, QStringLiteral("_kept_"));
}

QString CDatabaseRestore::DatedName(CSqlClient &client, const QString &infix) const
{
    const QString base = m_connection.database + infix + m_clock().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString name = base;
    for (int n = 2; client.DatabaseExists(name); ++n)
        name = base + u'_' + QString::number(n);
    return name;
}

BackupJobResult CDatabaseRestore::Run(const QString &source)
{
    BackupJobResult result;
    CBackupFile file;
    CDumpManifest::Tables tables;
    if (file.Open(source) != CBackupFile::OpenResult::Ok || !CDumpManifest::Parse(file.Manifest(), tables)) {
        Progress(QString::fromUtf8(BackupTexts::kReady), 0);
        result.message = QString::fromUtf8(BackupTexts::kCannotOpenRestore);
        return result;
    }
    // The whole stream is read and screened before a byte of it is loaded.
    if (const Screened screened = Screen(file, tables, result.detail); screened != Screened::Ok) {
        Progress(QString::fromUtf8(BackupTexts::kReady), 0);
        result.message = QString::fromUtf8(screened == Screened::Damaged ? BackupTexts::kBackupDamaged
                                                                          : BackupTexts::kDumpRefused);
        Trace("Sorvandt: restore from %s refused: %s\n", qUtf8Printable(source), qUtf8Printable(result.detail));
        return result;
    }
    CBackupFile again;
    if (again.Open(source) != CBackupFile::OpenResult::Ok) {
        result.message = QString::fromUtf8(BackupTexts::kCannotOpenRestore);
        return result;
    }
    CSqlClient client(m_connection);
    const QString scratch = ScratchName();
    bool cancelled = false;
    QString aside;
    result.ok = ClearEarlierRun(client, aside, result.detail)
                && client.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COMMENT %2")
                                   .arg(SqlQuoteName(scratch), SqlQuote(QString::fromLatin1(kLoadingMark))))
                && Load(client, again, result.detail) && Verify(client, tables, result.detail);
    if (result.ok && !AskOtherConnections(client)) {
        result.ok = false;
        cancelled = true;
    }
    QString safety, kept;
    const Switched switched = result.ok ? Switch(client, tables, safety, kept, result.detail) : Switched::No;
    result.ok = switched == Switched::Yes;
    if (!client.LastError().isEmpty() && result.detail.isEmpty())
        result.detail = client.LastError();
    // Rolled back, the restored tables with what desks wrote after the switch
    // are in their own database; stranded, nothing more is touched.
    if (switched != Switched::Stranded)
        client.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SqlQuoteName(scratch)));
    Progress(QString::fromUtf8(BackupTexts::kReady), 0);
    if (cancelled)
        result.message = QString::fromUtf8(BackupTexts::kRestoreCancelled);
    else if (switched == Switched::RolledBack)
        result.message = QString::fromUtf8(BackupTexts::kRestoreRolledBack).arg(kept);
    else if (switched == Switched::Stranded)
        result.message = QString::fromUtf8(BackupTexts::kRestoreNotRolledBack).arg(safety);
    else if (result.ok)
        result.message = QString::fromUtf8(BackupTexts::kRestoreDone);
    else
        result.message = QString::fromUtf8(BackupTexts::kRestoreFailed);
    if (const QString reason = result.ok || cancelled ? QString() : RestoreFailureReason(result.detail, m_dumpBytes);
        !reason.isEmpty())
        result.message += u'\n' + reason;
    if (!aside.isEmpty())
        result.message += u'\n' + QString::fromUtf8(BackupTexts::kEarlierRowsKept).arg(aside);
    if (!result.ok && !cancelled)
        Trace("Sorvandt: restore from %s failed: %s\n", qUtf8Printable(source), qUtf8Printable(result.detail));
    return result;
}

QString CDatabaseRestore::ScratchPattern() const
{
    QString pattern = ScratchName();
    return pattern.replace(u'_', QStringLiteral("\\_")).replace(u'%', QStringLiteral("\\%"));
}

// A run killed while loading leaves its load account (with rights on the
// scratch database and a password nobody knows) and the scratch database.
// The accounts go (where this account may read them). A scratch database marked as loading goes too; one
// without the mark was kept by a restore that rolled back (an older version
// kept them there) and holds rows desks wrote: its tables move to a dated
// database of their own, named in `aside`, and the restore stops if they
// cannot.
bool CDatabaseRestore::ClearEarlierRun(CSqlClient &client, QString &aside, QString &detail)
{
    DropLeftLoadAccounts(client);
    return ClearLeftScratch(client, aside, detail);
}

void CDatabaseRestore::DropLeftLoadAccounts(CSqlClient &client)
{
    QString users = kLoadUserPrefix;
    users.replace(u'_', QStringLiteral("\\_"));
    QList<QStringList> accounts;
    if (!client.Exec(QStringLiteral("SELECT u.User, u.Host FROM mysql.user u WHERE u.User LIKE %1 AND NOT EXISTS "
                                    "(SELECT 1 FROM mysql.db d WHERE d.User = u.User AND d.Host = u.Host AND d.Db <> %2)")
                         .arg(SqlQuote(users + u'%'), SqlQuote(ScratchPattern())),
                     &accounts))
        // An account without rights to read the accounts restores all the same.
        Trace("Sorvandt: the loading accounts of earlier runs are not known: %s\n", qUtf8Printable(client.LastError()));
    for (const QStringList &account : accounts) {
        if (account.size() < 2 || !account.at(0).startsWith(kLoadUserPrefix))
            continue;
        if (!client.Exec(QStringLiteral("DROP USER IF EXISTS %1@%2").arg(SqlQuote(account.at(0)), SqlQuote(account.at(1)))))
            Trace("Sorvandt: the loading account %s of an earlier run stays: %s\n", qUtf8Printable(account.at(0)),
                  qUtf8Printable(client.LastError()));
    }
}

bool CDatabaseRestore::ClearLeftScratch(CSqlClient &client, QString &aside, QString &detail)
{
    const QString scratch = ScratchName();
    if (!client.DatabaseExists(scratch))
        return true;
    QStringList tables;
    const QString mark = client.Value(QStringLiteral("SELECT SCHEMA_COMMENT FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1")
                                          .arg(SqlQuote(scratch)));
    if (mark != QLatin1String(kLoadingMark)) {
        if (!client.Tables(scratch, tables)) {
            detail = QString::fromUtf8(BackupTexts::kEarlierRunNotCleared).arg(client.LastError());
            return false;
        }
    }
    if (!tables.isEmpty()) {
        // The kept tables go without the load's triggers, which could not move with them.
        QList<TableTrigger> triggers;
        const bool read = TableTriggers::Read(client, scratch, triggers);
        const QString drops = TableTriggers::Drops(scratch, triggers);
        aside = KeptName(client);
        if (!read || (!drops.isEmpty() && !client.Exec(drops))
            || !client.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4; RENAME TABLE ").arg(SqlQuoteName(aside))
                            + RestoreMoves(tables, scratch, aside).join(QStringLiteral(", ")))) {
            detail = QString::fromUtf8(BackupTexts::kEarlierRowsNotMoved).arg(scratch, client.LastError());
            aside.clear();
            return false;
        }
    }
    if (client.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SqlQuoteName(scratch))))
        return true;
    detail = QString::fromUtf8(BackupTexts::kEarlierRunNotCleared).arg(client.LastError());
    return false;
}

CDatabaseRestore::Screened CDatabaseRestore::Screen(CBackupFile &file, const CDumpManifest::Tables &tables,
                                                     QString &detail)
{
    Progress(QString::fromUtf8(BackupTexts::kRestoreScreening).arg(file.DumpName()), 5);
    m_dumpBytes = 0;
    CZStream expander(CZStream::Mode::Expand);
    CDumpScreen screen;
    CDumpManifest counted;
    QByteArray chunk(kRestoreReadBytes, '\0');
    QByteArray plain;
    qint64 done = 0;
    for (qint64 read; (read = file.ReadData(chunk.data(), chunk.size())) != 0;) {
        if (read < 0 || !expander.Feed(chunk.constData(), read, plain)) {
            detail = QString::fromUtf8(BackupTexts::kDumpDamaged).arg(file.DumpName());
            return Screened::Damaged;
        }
        screen.Feed(plain.constData(), plain.size());
        counted.Feed(plain.constData(), plain.size());
        m_dumpBytes += plain.size();
        if (screen.Refused()) {
            detail = screen.RefusedLine();
            return Screened::Refused;
        }
        done += read;
        Progress(QString::fromUtf8(BackupTexts::kRestoreScreening).arg(file.DumpName()),
                 5 + static_cast<int>(20 * done / std::max<qint64>(1, file.DataLength())));
    }
    screen.Finish();
    if (screen.Refused()) {
        detail = screen.RefusedLine();
        return Screened::Refused;
    }
    if (!expander.Finish(plain)) {
        detail = QString::fromUtf8(BackupTexts::kDumpEndsEarly).arg(file.DumpName());
        return Screened::Damaged;
    }
    // Every row the manifest names is in the stream.
    for (const auto &[table, rows] : tables) {
        qint64 found = -1;
        for (const auto &[name, count] : counted.Counts())
            found = name == table ? count : found;
        if (found != rows) {
            detail = QString::fromUtf8(BackupTexts::kDumpCountMismatch)
                         .arg(table, QString::number(rows), QString::number(std::max<qint64>(found, 0)));
            return Screened::Damaged;
        }
    }
    return Screened::Ok;
}

// The dump is loaded by an account of its own with rights on the scratch
// database alone, made for this load with a random password that only the
// option file holds, and dropped again.
bool CDatabaseRestore::Load(CSqlClient &client, CBackupFile &file, QString &detail)
{
    QByteArray secret(24, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.data()), secret.size() / 4);
    BackupConnection loading = m_connection;
    loading.user = kLoadUserPrefix + QString::fromLatin1(secret.left(6).toHex());
    loading.password = QString::fromLatin1(secret.mid(6).toHex());
    const QString account = SqlQuote(loading.user) + u'@'
                            + SqlQuote(m_connection.socket.isEmpty() ? QStringLiteral("%") : QStringLiteral("localhost"));
    if (!client.Exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2; GRANT ALL PRIVILEGES ON %3.* TO %1")
                         .arg(account, SqlQuote(loading.password), SqlQuoteName(ScratchPattern())))) {
        detail = QString::fromUtf8(BackupTexts::kNoLoadAccount).arg(client.LastError());
        client.Exec(QStringLiteral("DROP USER IF EXISTS %1").arg(account));
        return false;
    }
    const bool loaded = Feed(CSqlClient(loading), file, detail);
    if (!client.Exec(QStringLiteral("DROP USER IF EXISTS %1").arg(account)))
        Trace("Sorvandt: the loading account %s stays: %s\n", qUtf8Printable(loading.user),
              qUtf8Printable(client.LastError()));
    return loaded;
}

bool CDatabaseRestore::Feed(const CSqlClient &loading, CBackupFile &file, QString &detail)
{
    Progress(QString::fromUtf8(BackupTexts::kRestoreLoading).arg(file.DumpName()), 30);
    QProcess loader;
    // The sandbox refuses every client command that reaches the files or
    // the shell, whatever the screen missed.
    loading.Start(loader, QStringLiteral("mariadb"), {QStringLiteral("--batch"), QStringLiteral("--sandbox"), ScratchName()});
    if (!loader.waitForStarted(-1)) {
        detail = loader.errorString();
        return false;
    }
    // One transaction per table: the dump's UNLOCK TABLES after a table's
    // rows commits them, and the last COMMIT the rest.
    // The option file's client starts with backslash escapes on, as the
    // screen read every quoted text.
    bool fed = loader.write("SET autocommit = 0;\n") > 0;
    CZStream expander(CZStream::Mode::Expand);
    CKeysAfterRows keys;
    QByteArray chunk(kRestoreReadBytes, '\0');
    QByteArray plain, keyed;
    qint64 done = 0;
    for (qint64 read; fed && (read = file.ReadData(chunk.data(), chunk.size())) != 0;) {
        keyed.clear();
        // A client that stopped on an error reads no more.
        fed = read > 0 && loader.state() == QProcess::Running && expander.Feed(chunk.constData(), read, plain);
        if (fed)
            keys.Feed(plain.constData(), plain.size(), keyed);
        fed = fed && loader.write(keyed) == keyed.size();
        while (fed && loader.bytesToWrite() > 0 && loader.state() == QProcess::Running)
            loader.waitForBytesWritten(1000);
        done += std::max<qint64>(read, 0);
        Progress(QString::fromUtf8(BackupTexts::kRestoreLoading).arg(file.DumpName()),
                 30 + static_cast<int>(40 * done / std::max<qint64>(1, file.DataLength())));
    }
    keyed.clear();
    keys.Finish(keyed);
    fed = fed && expander.Finish(plain) && loader.write(keyed + "\nCOMMIT;\n") > 0;
    while (fed && loader.bytesToWrite() > 0 && loader.state() == QProcess::Running)
        loader.waitForBytesWritten(1000);
    loader.closeWriteChannel();
    loader.waitForFinished(-1);
    if (loader.exitStatus() != QProcess::NormalExit || loader.exitCode() != 0) {
        detail = QString::fromUtf8(loader.readAllStandardError()).trimmed();
        return false;
    }
    if (!fed)
        detail = QString::fromUtf8(BackupTexts::kDumpDamaged).arg(file.DumpName());
    return fed;
}

QString CDatabaseRestore::Mismatch(CSqlClient &client, const QString &database,
                                   const CDumpManifest::Tables &tables, bool counts, QStringList *names) const
{
    QStringList present;
    if (!client.Tables(database, present))
        return QString::fromUtf8(BackupTexts::kTableListFailed).arg(database, client.LastError());
    if (names)
        *names = present;
    QStringList missing;
    for (const auto &[table, rows] : tables) {
        if (!present.removeOne(table))
            missing << table;
    }
    if (!missing.isEmpty() || !present.isEmpty())
        return QString::fromUtf8(BackupTexts::kTablesDiffer)
            .arg(database, missing.join(QStringLiteral(", ")), present.join(QStringLiteral(", ")));
    if (!counts)
        return {};
    QStringList listed;
    for (const auto &[table, rows] : tables)
        listed << table;
    QList<qint64> found;
    if (!client.RowCounts(database, listed, found))
        return client.LastError();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (found.at(i) != tables.at(i).second)
            return QString::fromUtf8(BackupTexts::kRowCountMismatch)
                .arg(listed.at(i), QString::number(tables.at(i).second), QString::number(std::max<qint64>(found.at(i), 0)));
    }
    return {};
}

bool CDatabaseRestore::Verify(CSqlClient &client, const CDumpManifest::Tables &tables, QString &detail)
{
    const QString scratch = ScratchName();
    Progress(QString::fromUtf8(BackupTexts::kRestoreChecking).arg(scratch), 75);
    detail = Mismatch(client, scratch, tables, true);
    if (!detail.isEmpty())
        return false;
    // All tables in one statement: each table's rows end with its status.
    QStringList names;
    for (const auto &[table, rows] : tables)
        names << RestoreTableName(scratch, table);
    QList<QStringList> check;
    if (!names.isEmpty() && !client.Exec(QStringLiteral("CHECK TABLE ") + names.join(QStringLiteral(", ")), &check)) {
        detail = QString::fromUtf8(BackupTexts::kTableCheckFailed).arg(scratch, client.LastError());
        return false;
    }
    qsizetype at = 0;
    for (const QStringList &row : check) {
        if (row.value(2) != QLatin1String("status"))
            continue;
        if (row.value(3) != QLatin1String("OK")) {
            detail = QString::fromUtf8(BackupTexts::kTableCheckFailed).arg(tables.value(at).first, row.value(3));
            return false;
        }
        ++at;
    }
    if (at == tables.size())
        return true;
    detail = QString::fromUtf8(BackupTexts::kTableCheckFailed).arg(tables.value(at).first, QString());
    return false;
}

bool CDatabaseRestore::AskOtherConnections(CSqlClient &client)
{
    const int others = client.Value(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                   "WHERE DB = %1 AND ID <> CONNECTION_ID()")
                                        .arg(SqlQuote(m_connection.database)))
                           .toInt();
    if (others == 0 || !m_ask)
        return true;
    return m_ask(QString::fromUtf8(BackupTexts::kOtherConnections).arg(others).arg(m_connection.database));
}

CDatabaseRestore::Switched CDatabaseRestore::Switch(CSqlClient &client, const CDumpManifest::Tables &tables,
                                                     QString &safety, QString &kept, QString &detail)
{
    const QString live = m_connection.database;
    const QString scratch = ScratchName();
    Progress(QString::fromUtf8(BackupTexts::kRestoreSwitching).arg(live), 90);
    // No desk writes into the scratch database: its count taken now is what
    // the switch moves.
    QStringList restored, previous;
    detail = Mismatch(client, scratch, tables, true, &restored);
    if (!detail.isEmpty())
        return Switched::No;
    safety = SafetyName(client);
    if (!client.Exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1 CHARACTER SET utf8mb4; "
                                    "CREATE DATABASE %2 CHARACTER SET utf8mb4")
                         .arg(SqlQuoteName(live), SqlQuoteName(safety)))) {
        detail = client.LastError();
        return Switched::No;
    }
    if (!client.Tables(live, previous)) {
        detail = QString::fromUtf8(BackupTexts::kTableListFailed).arg(live, client.LastError());
        return Switched::No;
    }
    if (restored.isEmpty()) {
        detail = QString::fromUtf8(BackupTexts::kNothingToSwitch);
        return Switched::No;
    }
    // The dump's triggers come off the loaded tables before they move (a
    // backup has none). The live tables move aside within their database,
    // their triggers with them, in the same statement that brings the
    // restored ones in: a restore killed before it leaves them as they were.
    QList<TableTrigger> restoredTriggers, previousTriggers;
    if (!TableTriggers::Read(client, scratch, restoredTriggers) || !TableTriggers::Read(client, live, previousTriggers)) {
        detail = client.LastError();
        return Switched::No;
    }
    const QString scratchDrops = TableTriggers::Drops(scratch, restoredTriggers);
    if (!scratchDrops.isEmpty() && !client.Exec(scratchDrops)) {
        detail = client.LastError();
        return Switched::No;
    }
    const QStringList aside = RestoreAsideNames(previous);
    const QStringList moves = RestoreMoves(previous, live, live, aside) + RestoreMoves(restored, scratch, live);
    if (!RenameHoldingDesksOff(client, previous, QString(), QStringLiteral("RENAME TABLE ") + moves.join(QStringLiteral(", ")),
                               detail))
        return Switched::No;
    // The triggers of the tables set aside go before those tables leave the
    // database (a table with triggers cannot), and before the restored
    // tables get the same names.
    const QString asideDrops = TableTriggers::Drops(live, previousTriggers);
    if ((!asideDrops.isEmpty() && !client.Exec(asideDrops))
        || (!aside.isEmpty()
            && !client.Exec(QStringLiteral("RENAME TABLE ") + RestoreMoves(aside, live, safety, previous).join(QStringLiteral(", "))))) {
        detail = client.LastError();
        return Switched::Stranded;
    }
    // Desks write into the restored tables from here on: only their names
    // are checked, never their counts. Their summaries are marked before
    // their triggers are made: what desks wrote meanwhile is summed by the
    // next login's rebuild, as what the backup's summaries held.
    detail = Mismatch(client, live, tables, false);
    if (detail.isEmpty() && !MarkSummaries(client, previousTriggers, restored))
        detail = client.LastError();
    if (detail.isEmpty() && !TableTriggers::Create(client, live, RestoredTriggers(previousTriggers, restoredTriggers, restored)))
        detail = client.LastError();
    if (detail.isEmpty())
        return Switched::Yes;
    // A dated database of its own takes the restored tables back with every
    // row written since the switch, and is kept: no later restore drops it.
    kept = KeptName(client);
    const QString liveDrops = TableTriggers::Drops(live, RestoredTriggers(previousTriggers, restoredTriggers, restored));
    const QStringList back = RestoreMoves(restored, live, kept) + RestoreMoves(previous, safety, live);
    if ((liveDrops.isEmpty() || client.Exec(liveDrops))
        && client.Exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4; RENAME TABLE ").arg(SqlQuoteName(kept))
                       + back.join(QStringLiteral(", ")))) {
        if (!TableTriggers::Create(client, live, previousTriggers))
            detail += u'\n' + client.LastError();
        return Switched::RolledBack;
    }
    detail += u'\n' + client.LastError();
    return Switched::Stranded;
}

// Every summary of the restored database is marked as not known to equal
// its rows, so the next login rebuilds it: the backup's own marks, and those
// whose triggers the live database had.
bool CDatabaseRestore::MarkSummaries(CSqlClient &client, const QList<TableTrigger> &previousTriggers,
                                     const QStringList &restored)
{
    const QStringList summaries = RestoreSummaries(previousTriggers, restored);
    if (summaries.isEmpty() && !restored.contains(QLatin1String(KeptSummary::kMarks)))
        return true;   // a database without summaries
    const QString marks = RestoreTableName(m_connection.database, QString::fromLatin1(KeptSummary::kMarks));
    QStringList statements = {KeptSummary::CreateMarks(marks)};
    for (const QString &summary : summaries)
        statements << QStringLiteral("INSERT IGNORE INTO %1(name) VALUES(%2)").arg(marks, SqlQuote(summary));
    statements << QStringLiteral("UPDATE %1 SET marked=marked+1").arg(marks);
    return client.Exec(statements.join(QStringLiteral("; ")));
}

// RENAME TABLE cannot run under LOCK TABLES. A second session locks the live
// tables, which waits for every desk's open transaction on them and holds
// new writes off; the rename is queued behind that lock, and a waiting
// exclusive lock goes before the desks' writes waiting beside it, so once the
// lock is let go no desk writes into the tables moved away.
bool CDatabaseRestore::RenameHoldingDesksOff(CSqlClient &client, const QStringList &liveTables,
                                             const QString &underLock, const QString &rename, QString &detail)
{
    CHeldSession mover(client);
    QList<QStringList> id;
    if (!mover.Run(QStringLiteral("SELECT CONNECTION_ID()"), &id) || id.isEmpty()) {
        detail = mover.LastError();
        return false;
    }
    if (liveTables.isEmpty()) {
        if (mover.Run(rename))
            return true;
        detail = mover.LastError();
        return false;
    }
    CHeldSession guard(client);
    QStringList locks;
    for (const QString &table : liveTables)
        locks << RestoreTableName(m_connection.database, table) + QStringLiteral(" WRITE");
    if (!guard.Run(QStringLiteral("SET SESSION lock_wait_timeout = %1; LOCK TABLES %2")
                       .arg(kRestoreLockWaitSeconds)
                       .arg(locks.join(QStringLiteral(", "))))) {
        detail = QString::fromUtf8(BackupTexts::kDesksBusy).arg(guard.LastError());
        return false;
    }
    if (!underLock.isEmpty() && !guard.Run(underLock)) {
        detail = guard.LastError();
        guard.Run(QStringLiteral("UNLOCK TABLES"));
        return false;
    }
    if (!mover.Send(QStringLiteral("SET SESSION lock_wait_timeout = %1; ").arg(kRestoreLockWaitSeconds) + rename)) {
        detail = mover.LastError();
        return false;
    }
    const QString waiting = QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                                           "AND STATE = 'Waiting for table metadata lock'")
                                .arg(id.first().value(0).toLongLong());
    QList<QStringList> rows;
    while (!mover.IsDone() && mover.IsOpen() && guard.Run(waiting, &rows) && rows.value(0).value(0) != u"1")
        QThread::msleep(kRestorePollMs);
    if (!guard.Run(QStringLiteral("UNLOCK TABLES")))
        Trace("Sorvandt: the lock session ended before its unlock: %s\n", qUtf8Printable(guard.LastError()));
    if (mover.Wait())
        return true;
    detail = mover.LastError();
    return false;
}
