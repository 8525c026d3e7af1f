/*
 * Packs the store folder into a 7z archive and puts one back, running the archiver as a separate
 * process for each step. Backup writes a temporary file and renames it to the target only on
 * success, so a failed run leaves an earlier target as it was. Restore goes through Unpack, which
 * tests the archive, extracts it beside the store, moves the present store aside and renames the
 * extracted folder into its place.
 */
#include "imagearchive.h"

#include "backuptexts.h"

#include "trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

// The cleaned path has no trailing slash, so a suffix added to it names a sibling: "/data/store/"
// becomes "/data/store", then "/data/store_" and the stamp.
CImageArchive::CImageArchive(const QString &store, BackupProgressSink progress, Clock clock)
    : m_store(QDir::cleanPath(QDir(store).absolutePath())), m_progress(std::move(progress)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

void CImageArchive::Progress(const QString &text, int pos) const
{
    if (m_progress)
        m_progress(text, pos);
}

// Only exit code 0 passes: 7z's 1, a mere warning, fails the job too.
bool CImageArchive::Run7z(const QStringList &arguments, QString &detail) const
{
    QProcess archiver;
    archiver.setProcessChannelMode(QProcess::MergedChannels);
    archiver.start(m_program, arguments);
    if (!archiver.waitForFinished(-1) || archiver.exitStatus() != QProcess::NormalExit
        || archiver.exitCode() != 0) {
        detail = archiver.error() == QProcess::FailedToStart ? archiver.errorString()
                                                             : QString::fromLocal8Bit(archiver.readAll()).trimmed();
        return false;
    }
    return true;
}

// Tries base itself, then base_2, base_3 and so on until nothing has that name.
QString CImageArchive::FreeName(const QString &base) const
{
    QString name = base;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = base + u'_' + QString::number(n);
    return name;
}

BackupJobResult CImageArchive::Backup(const QString &target)
{
    BackupJobResult result;
    Progress(QString::fromUtf8(BackupTexts::kImageArchiving).arg(m_store), 10);
    const QString temporary = target + QStringLiteral(".tmp");
    QFile::remove(temporary);   // 7z would add to an old one
    // The temporary name has no known ending: the type is named.
    result.ok = QFileInfo(m_store).isDir()
                && Run7z({QStringLiteral("a"), QStringLiteral("-t7z"), temporary, m_store, QStringLiteral("-r"),
                          QStringLiteral("-mx=0")},
                         result.detail)
                && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
    if (!result.ok) {
        QFile::remove(temporary);
        Trace("Sorvandt: image backup to %s failed: %s\n", qUtf8Printable(target), qUtf8Printable(result.detail));
    }
    Progress(QString::fromUtf8(BackupTexts::kReady), 0);
    result.message = QString::fromUtf8(result.ok ? BackupTexts::kImageBackupDone : BackupTexts::kImageBackupFailed);
    return result;
}

BackupJobResult CImageArchive::Restore(const QString &source)
{
    BackupJobResult result;
    result.ok = Unpack(source, result.detail);
    if (!result.ok)
        Trace("Sorvandt: image restore from %s failed: %s\n", qUtf8Printable(source), qUtf8Printable(result.detail));
    Progress(QString::fromUtf8(BackupTexts::kReady), 0);
    result.message = QString::fromUtf8(result.ok ? BackupTexts::kImageRestoreDone : BackupTexts::kImageRestoreFailed);
    return result;
}

bool CImageArchive::Unpack(const QString &source, QString &detail)
{
    Progress(QString::fromUtf8(BackupTexts::kImageTesting).arg(source), 10);
    // Tested before anything is created or moved, so a damaged archive leaves the disk as it was.
    if (!Run7z({QStringLiteral("t"), source}, detail))
        return false;
    // Taken once, so the unpack folder and the kept store carry the same time.
    const QString stamp = m_clock().toString(QStringLiteral("yyyyMMddHHmmss"));
    // Beside the store, so that the final renames stay on one file system.
    const QString unpackDir = FreeName(m_store + QStringLiteral(".unpack_") + stamp);
    if (!QDir().mkpath(unpackDir)) {
        detail = QString::fromUtf8(BackupTexts::kCannotCreate).arg(unpackDir);
        return false;
    }
    Progress(QString::fromUtf8(BackupTexts::kImageExtracting).arg(source), 40);
    // -y answers 7z's questions; nobody could reply here, and Run7z waits without limit.
    bool ok = Run7z({QStringLiteral("x"), source, QStringLiteral("-o") + unpackDir, QStringLiteral("-y")}, detail);
    // The archive's one top folder is the store as it was backed up.
    const QStringList top = QDir(unpackDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // value(0) is an empty string when nothing was extracted; the size check below then refuses
    // it.
    const QString unpacked = unpackDir + u'/' + top.value(0);
    if (ok && (top.size() != 1 || !QFileInfo(unpacked).isDir())) {
        detail = QStringLiteral("%1 does not hold one folder").arg(source);
        ok = false;
    }
    // The old store must leave its name before the new one can take it. It is kept after a
    // successful restore, not deleted; with no store present the move is skipped.
    const QString kept = FreeName(m_store + u'_' + stamp);
    if (ok && QFileInfo::exists(m_store) && !QDir().rename(m_store, kept)) {
        detail = QString::fromUtf8(BackupTexts::kCannotRename).arg(m_store);
        ok = false;
    }
    if (ok && !QDir().rename(unpacked, m_store)) {
        detail = QString::fromUtf8(BackupTexts::kCannotRename).arg(unpacked);
        // Puts the old store back under its name; if there was none, kept does not exist and
        // nothing moves.
        QDir().rename(kept, m_store);
        ok = false;
    }
    // After success the folder is already empty, its one entry having become the store; after a
    // failure this clears the extracted files.
    QDir(unpackDir).removeRecursively();
    return ok;
}
