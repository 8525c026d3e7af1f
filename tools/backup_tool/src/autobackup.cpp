/*
 * Names a day's automatic backup, picks those too old to keep, deletes them, and waits for another
 * process to end. Retention works on file names alone: the date stands first as yyyyMMdd, so
 * comparing names as text compares days, and file times play no part.
 */
#include "autobackup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace {

const QLatin1String kAutoEnding("_auto.dzp");

} // namespace

QString AutoBackup::TargetName(const QDate &today)
{
    return today.toString(QStringLiteral("yyyyMMdd")) + kAutoEnding;
}

QStringList AutoBackup::Expired(const QString &folder, const QDate &today)
{
    // With today 2024-03-31 the limit is 20240101_auto.dzp: that file stays, and 20231231_auto.dzp
    // goes unless it is the newest.
    const QString limit = TargetName(today.addDays(-kKeepDays));
    QStringList automatic;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.dzp")}, QDir::Files, QDir::Name)) {
        if (name.contains(kAutoEnding))
            automatic << name;
    }
    // The newest automatic backup stays, however old it is.
    QString newest;
    for (const QString &name : automatic) {
        // Only names as long as a dated one compete. Otherwise old_20240101_auto.dzp would beat
        // every date, and the real newest backup could expire.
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

namespace {

// A process that ended but is not reaped yet counts as ended.
bool AutoBackupProcessRuns(qint64 pid)
{
    // Signal 0 only probes. Zero and negative numbers must not reach kill, which takes them as
    // process groups.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold one, so the last one counts: in
    // "12 (a) b) Z 1" the state is Z, two characters after it.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

} // namespace

bool AutoBackup::WaitForExit(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The process is checked before the deadline, so a timeout of 0 still checks once.
    while (AutoBackupProcessRuns(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}
