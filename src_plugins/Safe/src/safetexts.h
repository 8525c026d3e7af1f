// Texts of the users module that more than one dialog shows.
#pragma once

#include <QString>

namespace SafeTexts {

// Text 1 of the module's string table: a write the database refused.
inline QString OperationFailed()
{
    return QStringLiteral("此次操作不成功！请检查数据库服务器工作是否正常，以及网络连接情况是否正常！");
}

// The login when every account is deactivated.
inline QString NoUsableAccount()
{
    return QStringLiteral("没有可用的账户，请联系管理员");
}

} // namespace SafeTexts
