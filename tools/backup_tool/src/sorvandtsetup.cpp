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

// The words of a unit's command line as systemd reads them: quoted words
// with backslash escapes, "%%" and "$$" for a plain "%" and "$".
QStringList UnitCommandWords(const QString &line)
{
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted && c == u'\\' && i + 1 < line.size()) {
            word += line.at(++i);
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    for (QString &w : words)
        w.replace(QLatin1String("%%"), QLatin1String("%")).replace(QLatin1String("$$"), QLatin1String("$"));
    return words;
}

} // namespace

QString SorvandtSetup::ServiceStore(const QString &unitFile)
{
    QFile unit(unitFile);
    if (!unit.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = QStringLiteral("ExecStart=");
    for (const QString &line : QString::fromUtf8(unit.readAll()).split(u'\n')) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList words = UnitCommandWords(line.mid(prefix.size()));
        const qsizetype store = words.indexOf(QStringLiteral("--store"));
        return store >= 0 && store + 1 < words.size() ? words.at(store + 1) : QString();
    }
    return QString();
}

SorvandtSetup SorvandtSetup::Read(const SorvandtOptions &options, const QString &programFolder,
                                  const QString &attachmentUnit)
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
    // The service keeps the clinic's pictures where its unit says; Kestrova
    // run by hand keeps them in ObjectStorage beside itself.
    QString serviceStore = ServiceStore(attachmentUnit);
    if (serviceStore.isEmpty() && QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("Kestrova"))))
        serviceStore = QDir(programFolder).filePath(QStringLiteral("ObjectStorage"));
    setup.imageStore = SetupFolderValue(QStringLiteral("ImageStore"), programFolder, serviceStore);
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
