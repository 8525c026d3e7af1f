// Backup and restore of the attachment store as a ".mzp" archive, made and
// read by the 7z program with an argument list (no shell), and watched: its
// exit code decides. The backup writes a temporary file beside the target
// and renames it; the restore tests the archive, unpacks it beside the store
// and only then swaps the folders, keeping the old store as
// "<store>_<%Y%m%d%H%M%S>".
#pragma once

#include "backupjob.h"

#include <QDateTime>
#include <QStringList>

class CImageArchive {
public:
    using Clock = std::function<QDateTime()>;

    CImageArchive(const QString &store, BackupProgressSink progress, Clock clock = {});

    BackupJobResult Backup(const QString &target);
    BackupJobResult Restore(const QString &source);

    // The program that runs the archiver ("7z"; tests may point elsewhere).
    void SetProgram(const QString &program) { m_program = program; }

private:
    bool Run7z(const QStringList &arguments, QString &detail) const;
    bool Unpack(const QString &source, QString &detail);
    QString FreeName(const QString &base) const;
    void Progress(const QString &text, int pos) const;

    QString m_store;
    BackupProgressSink m_progress;
    Clock m_clock;
    QString m_program = QStringLiteral("7z");
};
