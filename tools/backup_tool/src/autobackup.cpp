#include "autobackup.h"

#include <QDir>

namespace {

const QLatin1String kAutoEnding("_auto.dzp");

} // namespace

QString AutoBackup::TargetName(const QDate &today)
{
    return today.toString(QStringLiteral("yyyyMMdd")) + kAutoEnding;
}

QStringList AutoBackup::Expired(const QString &folder, const QDate &today)
{
    const QString limit = TargetName(today.addDays(-kKeepDays));
    QStringList automatic;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.dzp")}, QDir::Files, QDir::Name)) {
        if (name.contains(kAutoEnding))
            automatic << name;
    }
    // The newest automatic backup stays, however old it is.
    QString newest;
    for (const QString &name : automatic) {
        if (name.endsWith(kAutoEnding) && name.size() == limit.size() && name > newest)
            newest = name;
    }
    QStringList expired;
    for (const QString &name : automatic) {
        if (name < limit && name != newest)
            expired << name;
    }
    return expired;
}

void AutoBackup::Prune(const QString &folder, const QDate &today)
{
    for (const QString &name : Expired(folder, today))
        QFile::remove(QDir(folder).filePath(name));
}
