#include "sorvandtsetup.h"

#include "autobackupmarker.h"
#include "configxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kBackupGroup = QStringLiteral("Backup");

QString SetupFolderValue(const QString &key, const QString &programFolder, const QString &fallback)
{
    QString value;
    if (!ReadConfigValue(kBackupGroup, key, value) || value.trimmed().isEmpty())
        return fallback;
    return QDir::cleanPath(QDir(programFolder).absoluteFilePath(value.trimmed()));
}

} // namespace

SorvandtSetup SorvandtSetup::Read(const SorvandtOptions &options, const QString &programFolder)
{
    SorvandtSetup setup;
    setup.options = options;
    // The host's own reading: a key Config.xml leaves out keeps the default
    // the host connects with, so a file without DBConnect/dbname backs up
    // the database the host uses.
    DbSettings settings = ReadDbSettings();
    setup.connectionRead = !settings.serverIP.trimmed().isEmpty() && !settings.dbName.trimmed().isEmpty();
    if (options.port3307)
        settings.port = 3307;
    setup.place = DefaultLocalDbPlace(settings.port);
    setup.connection = BackupConnection::FromSettings(settings, setup.place);
    setup.autoFolder = AutoBackupMarker::AutoFolder(programFolder);
    const QString besideStore = QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("Kestrova")))
                                    ? QDir(programFolder).filePath(QStringLiteral("ObjectStorage"))
                                    : QString();
    setup.imageStore = SetupFolderValue(QStringLiteral("ImageStore"), programFolder, besideStore);
    setup.serviceUnit = QStringLiteral("mariadb");
    ReadConfigValue(kBackupGroup, QStringLiteral("ServiceUnit"), setup.serviceUnit);
    return setup;
}

bool SorvandtSetup::MakeAutoFolder() const
{
    if (!QFileInfo(autoFolder).isDir() && !QDir().mkpath(autoFolder))
        return false;
    return QFile::setPermissions(autoFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
