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

} // namespace AutoBackup
