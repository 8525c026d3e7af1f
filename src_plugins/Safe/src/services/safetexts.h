// Texts of the users module that more than one dialog shows.
#pragma once

#include <QString>
#include "systemtexts.h"

namespace SafeTexts {

// Text 1 of the module's string table: a write the database refused.
inline QString OperationFailed()
{
    return QString::fromUtf8(SystemText::kOperationFailed);
}

// A row changed or deleted at another workstation since it was read.
inline QString ChangedElsewhere()
{
    return QString::fromUtf8(SystemText::kChangedElsewhere);
}

// The login when every account is deactivated.
inline QString NoUsableAccount()
{
    return QStringLiteral("没有可用的账户，请联系管理员");
}

// After the login, while the marker of a failed automatic backup is there.
inline QString AutoBackupFailed(const QString &reason)
{
    return QStringLiteral("上次自动备份失败：") + reason;
}

} // namespace SafeTexts
