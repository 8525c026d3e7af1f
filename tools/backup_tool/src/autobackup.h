// The automatic backup's files: "<%Y%m%d>_auto.dzp" in the automatic folder
// (a second one the same day replaces the first), and the retention that
// runs after a successful backup: automatic backups older than 90 days go,
// but never the newest of them.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace AutoBackup {

inline constexpr int kKeepDays = 90;

QString TargetName(const QDate &today);
// The files retention would delete, by name.
QStringList Expired(const QString &folder, const QDate &today);
// Deletes them; failures are ignored.
void Prune(const QString &folder, const QDate &today);

inline constexpr int kWaitForHostMs = 120000;
// Waits until the process has ended (the host logging off and closing its
// connections, so that what it wrote last is in the backup); false when it
// still runs after timeoutMs.
bool WaitForExit(qint64 pid, int timeoutMs);

} // namespace AutoBackup
