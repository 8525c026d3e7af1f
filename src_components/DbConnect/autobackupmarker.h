// The trace a failed automatic backup leaves for the next login: a file in
// the automatic backup folder (Backup/AutoFolder of Config.xml, "backup"
// beside the program by default) holding why it failed, or beside Config.xml
// when that folder cannot be written. It stays until a backup succeeds.
#pragma once

#include <QString>

namespace AutoBackupMarker {

inline constexpr char kMarkerName[] = "auto_backup_failed.txt";

// The automatic backup folder, a relative setting taken from programFolder.
QString AutoFolder(const QString &programFolder);
// False when neither place could be written.
bool Write(const QString &autoFolder, const QString &reason);
// Why the last automatic backup failed; "" when it did not.
QString Read(const QString &autoFolder);
void Clear(const QString &autoFolder);

} // namespace AutoBackupMarker
