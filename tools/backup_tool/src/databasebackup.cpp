/*
 * Runs mariadb-dump and passes its output, piece by piece, through the row counter and the
 * compressor into a temporary backup file. Run owns the outcome: it renames the finished file to
 * the target, or removes it, and turns the result into the user's text. Dump does the work and
 * fills in the reason when it fails.
 */
#include "databasebackup.h"

#include "backupfile.h"
#include "backuptexts.h"
#include "dumpmanifest.h"
#include "sqlclient.h"
#include "zstream.h"

#include "trace.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

constexpr qint64 kDumpReadBytes = 256 * 1024;

} // namespace

CDatabaseBackup::CDatabaseBackup(const BackupConnection &connection, BackupProgressSink progress)
    : m_connection(connection), m_progress(std::move(progress))
{
}

// Calling an empty std::function throws, so a job without a sink is let through here.
void CDatabaseBackup::Progress(const QString &text, int pos) const
{
    if (m_progress)
        m_progress(text, pos);
}

BackupJobResult CDatabaseBackup::Run(const QString &target)
{
    BackupJobResult result;
    const QString temporary = target + QStringLiteral(".tmp");
    result.ok = Dump(temporary, result.detail);
    // std::rename replaces an existing target in one step, where QFile::rename would refuse it.
    // The temporary name only adds ".tmp", so both lie in the same folder.
    if (result.ok && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        result.ok = false;
        result.detail = QString::fromUtf8(BackupTexts::kCannotRename).arg(temporary);
    }
    if (!result.ok) {
        // After a failed rename the file is already committed, so CBackupFile no longer removes it
        // and this must.
        QFile::remove(temporary);
        Trace("Sorvandt: backup to %s failed: %s\n", qUtf8Printable(target), qUtf8Printable(result.detail));
    }
    Progress(QString::fromUtf8(BackupTexts::kReady), 0);
    result.message = QString::fromUtf8(result.ok ? BackupTexts::kBackupDone : BackupTexts::kBackupFailed);
    return result;
}

bool CDatabaseBackup::Dump(const QString &temporary, QString &detail)
{
    const QString member = m_connection.database + QStringLiteral(".sql");
    Progress(QString::fromUtf8(BackupTexts::kBackupDumping).arg(member), 5);
    CSqlClient client(m_connection);
    CBackupFile file;
    if (!client.IsReady() || !file.Create(temporary) || !file.BeginData(member)) {
        detail = QString::fromUtf8(BackupTexts::kCannotCreate).arg(temporary);
        return false;
    }
    QProcess dump;
    client.Start(dump, QStringLiteral("mariadb-dump"),
                 // Many rows to a statement, each table's rows in one
                 // transaction: a year loads in minutes, not hours. No
                 // triggers: the restore's screen takes no DELIMITER, and the
                 // program makes its own again at the next login.
                 {QStringLiteral("--single-transaction"), QStringLiteral("--extended-insert"),
                  QStringLiteral("--no-autocommit"), QStringLiteral("--hex-blob"), QStringLiteral("--skip-triggers"),
                  m_connection.database});
    CZStream compressor(CZStream::Mode::Compress);
    CDumpManifest manifest;
    QByteArray compressed;
    bool written = true;
    // The second condition drains what is still buffered after the process has ended; without it
    // the tail of the dump would be lost.
    while (written && (dump.state() != QProcess::NotRunning || dump.bytesAvailable() > 0)) {
        // A second without output is not an error, as the server may be busy; the loop just looks
        // at the process again.
        if (dump.bytesAvailable() == 0 && !dump.waitForReadyRead(1000))
            continue;
        const QByteArray chunk = dump.read(kDumpReadBytes);
        // Rows are counted in the plain text, before compression, so the manifest describes
        // exactly what was stored.
        manifest.Feed(chunk.constData(), chunk.size());
        written = compressor.Feed(chunk.constData(), chunk.size(), compressed)
                  && file.WriteData(compressed.constData(), compressed.size());
    }
    dump.waitForFinished(-1);
    // Checked before the write result, so a failed dump is reported with its own error text.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        detail = QString::fromUtf8(dump.readAllStandardError()).trimmed();
        if (detail.isEmpty())
            detail = dump.errorString();
        return false;
    }
    Progress(QString::fromUtf8(BackupTexts::kBackupStoring).arg(member, QFileInfo(temporary).fileName()), 80);
    // The order matters: the compressor's last bytes belong to the dump, EndData records its
    // length, and only then can the manifest begin. The first failure skips the rest, Commit
    // included, and the file is removed when it goes out of scope.
    written = written && compressor.Finish(compressed) && file.WriteData(compressed.constData(), compressed.size())
              && file.EndData() && file.AddManifest(manifest.Text()) && file.Commit();
    if (!written)
        detail = QString::fromUtf8(BackupTexts::kCannotWrite).arg(temporary);
    return written;
}
