#include "databaserestore.h"

#include "backupfile.h"
#include "backuptexts.h"
#include "sqlclient.h"
#include "zstream.h"

#include "sqlquote.h"
#include "trace.h"

#include <QProcess>

namespace {

constexpr qint64 kRestoreReadBytes = 256 * 1024;

QString RestoreTableName(const QString &database, const QString &table)
{
    return SqlQuoteName(database) + u'.' + SqlQuoteName(table);
}

// The last row of CHECK TABLE: its status text, "OK" when the table is sound.
QString RestoreCheckStatus(const QList<QStringList> &rows)
{
    return rows.isEmpty() ? QString() : rows.last().value(3);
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
    const QString base = m_connection.database + QStringLiteral("_backup_")
                         + m_clock().toString(QStringLiteral("yyyyMMddHHmmss"));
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
    CSqlClient client(m_connection);
    const QString scratch = ScratchName();
    bool cancelled = false;
    result.ok = client.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET utf8mb4")
                                .arg(SqlQuoteName(scratch)))
                && Load(client, file, result.detail) && Verify(client, tables, result.detail);
    if (result.ok && !AskOtherConnections(client)) {
        result.ok = false;
        cancelled = true;
    }
    QString safety;
    const Switched switched = result.ok ? Switch(client, tables, safety, result.detail) : Switched::No;
    result.ok = switched == Switched::Yes;
    if (!client.LastError().isEmpty() && result.detail.isEmpty())
        result.detail = client.LastError();
    // Stranded: the scratch database may hold what the live one lacks.
    if (switched != Switched::Stranded)
        client.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(SqlQuoteName(scratch)));
    Progress(QString::fromUtf8(BackupTexts::kReady), 0);
    if (cancelled)
        result.message = QString::fromUtf8(BackupTexts::kRestoreCancelled);
    else if (switched == Switched::RolledBack)
        result.message = QString::fromUtf8(BackupTexts::kRestoreRolledBack);
    else if (switched == Switched::Stranded)
        result.message = QString::fromUtf8(BackupTexts::kRestoreNotRolledBack).arg(safety);
    else if (result.ok)
        result.message = QString::fromUtf8(BackupTexts::kRestoreDone);
    else
        result.message = QString::fromUtf8(BackupTexts::kRestoreFailed);
    if (!result.ok && !cancelled)
        Trace("Sorvandt: restore from %s failed: %s\n", qUtf8Printable(source), qUtf8Printable(result.detail));
    return result;
}

bool CDatabaseRestore::Load(CSqlClient &client, CBackupFile &file, QString &detail)
{
    Progress(QString::fromUtf8(BackupTexts::kRestoreLoading).arg(file.DumpName()), 10);
    QProcess loader;
    client.Start(loader, QStringLiteral("mariadb"), {QStringLiteral("--batch"), ScratchName()});
    if (!loader.waitForStarted(-1)) {
        detail = loader.errorString();
        return false;
    }
    CZStream expander(CZStream::Mode::Expand);
    QByteArray chunk(kRestoreReadBytes, '\0');
    QByteArray plain;
    qint64 done = 0;
    bool fed = true;
    for (qint64 read; fed && (read = file.ReadData(chunk.data(), chunk.size())) != 0;) {
        // A client that stopped on an error reads no more.
        fed = read > 0 && loader.state() == QProcess::Running && expander.Feed(chunk.constData(), read, plain)
              && loader.write(plain) == plain.size();
        while (fed && loader.bytesToWrite() > 0 && loader.state() == QProcess::Running)
            loader.waitForBytesWritten(1000);
        done += std::max<qint64>(read, 0);
        Progress(QString::fromUtf8(BackupTexts::kRestoreLoading).arg(file.DumpName()),
                 10 + static_cast<int>(60 * done / std::max<qint64>(1, file.DataLength())));
    }
    fed = fed && expander.Finish(plain);
    loader.closeWriteChannel();
    loader.waitForFinished(-1);
    if (loader.exitStatus() != QProcess::NormalExit || loader.exitCode() != 0) {
        detail = QString::fromUtf8(loader.readAllStandardError()).trimmed();
        return false;
    }
    if (!fed)
        detail = QStringLiteral("the dump in %1 is damaged").arg(file.DumpName());
    return fed;
}

QString CDatabaseRestore::Mismatch(CSqlClient &client, const QString &database,
                                   const CDumpManifest::Tables &tables, QStringList *names) const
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
    for (const auto &[table, rows] : tables) {
        const qint64 count = client.RowCount(database, table);
        if (count != rows)
            return QString::fromUtf8(BackupTexts::kRowCountMismatch)
                .arg(table, QString::number(rows), QString::number(std::max<qint64>(count, 0)));
    }
    return {};
}

bool CDatabaseRestore::Verify(CSqlClient &client, const CDumpManifest::Tables &tables, QString &detail)
{
    const QString scratch = ScratchName();
    Progress(QString::fromUtf8(BackupTexts::kRestoreChecking).arg(scratch), 75);
    detail = Mismatch(client, scratch, tables);
    if (!detail.isEmpty())
        return false;
    for (const auto &[table, rows] : tables) {
        QList<QStringList> check;
        if (!client.Exec(QStringLiteral("CHECK TABLE %1").arg(RestoreTableName(scratch, table)), &check)
            || RestoreCheckStatus(check) != QLatin1String("OK")) {
            detail = QString::fromUtf8(BackupTexts::kTableCheckFailed).arg(table, RestoreCheckStatus(check));
            return false;
        }
    }
    return true;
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

namespace {

// "from.t TO to.t" for each table, for one RENAME TABLE.
QStringList RestoreMoves(const QStringList &tables, const QString &from, const QString &to)
{
    QStringList moves;
    for (const QString &table : tables)
        moves << RestoreTableName(from, table) + QStringLiteral(" TO ") + RestoreTableName(to, table);
    return moves;
}

} // namespace

CDatabaseRestore::Switched CDatabaseRestore::Switch(CSqlClient &client, const CDumpManifest::Tables &tables,
                                                     QString &safety, QString &detail)
{
    const QString live = m_connection.database;
    const QString scratch = ScratchName();
    Progress(QString::fromUtf8(BackupTexts::kRestoreSwitching).arg(live), 90);
    // Both listings are taken right before the switch: what moves is what
    // was checked.
    QStringList restored, previous;
    detail = Mismatch(client, scratch, tables, &restored);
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
    const QStringList moves = RestoreMoves(previous, live, safety) + RestoreMoves(restored, scratch, live);
    if (!client.Exec(QStringLiteral("RENAME TABLE ") + moves.join(QStringLiteral(", ")))) {
        detail = client.LastError();
        return Switched::No;
    }
    detail = Mismatch(client, live, tables);
    if (detail.isEmpty())
        return Switched::Yes;
    const QStringList back = RestoreMoves(restored, live, scratch) + RestoreMoves(previous, safety, live);
    if (client.Exec(QStringLiteral("RENAME TABLE ") + back.join(QStringLiteral(", "))))
        return Switched::RolledBack;
    detail += u'\n' + client.LastError();
    return Switched::Stranded;
}
