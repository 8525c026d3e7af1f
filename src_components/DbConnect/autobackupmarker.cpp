/*
 * Keeps the reason of a failed backup in a small text file that has two possible places, the
 * backup folder first and the folder of the configuration file second. Write stops at the first
 * place that accepts the file, Read takes the first it can open, and Clear empties both. The three
 * find the same file only when given the same folder.
 */
#include "autobackupmarker.h"

#include "configxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList MarkerPlaces(const QString &autoFolder)
{
    const QLatin1String name(AutoBackupMarker::kMarkerName);
    return {QDir(autoFolder).filePath(name), QFileInfo(ConfigXmlPath()).dir().filePath(name)};
}

} // namespace

QString AutoBackupMarker::AutoFolder(const QString &programFolder)
{
    QString value;
    // A setting of blanks counts as missing. Otherwise an absolute path stands as it is, and
    // "../bak" under /opt/app becomes /opt/bak.
    if (!ReadConfigValue(QStringLiteral("Backup"), QStringLiteral("AutoFolder"), value) || value.trimmed().isEmpty())
        return QDir(programFolder).filePath(QStringLiteral("backup"));
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(value.trimmed()));
}

bool AutoBackupMarker::Write(const QString &autoFolder, const QString &reason)
{
    for (const QString &path : MarkerPlaces(autoFolder)) {
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failed write leaves an earlier marker
        // whole and the loop goes on to the next place.
        if (file.open(QIODevice::WriteOnly) && file.write(reason.toUtf8()) >= 0 && file.commit())
            return true;
    }
    return false;
}

QString AutoBackupMarker::Read(const QString &autoFolder)
{
    for (const QString &path : MarkerPlaces(autoFolder)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QString reason = QString::fromUtf8(file.readAll()).trimmed();
            // An empty marker still means a failure, so it must not come back as the empty string
            // that stands for none.
            return reason.isEmpty() ? QStringLiteral("?") : reason;
        }
    }
    return {};
}

void AutoBackupMarker::Clear(const QString &autoFolder)
{
    for (const QString &path : MarkerPlaces(autoFolder))
        QFile::remove(path);
}
