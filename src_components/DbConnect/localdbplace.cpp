// Names and folders only: starting the server is the database module's.
#include "localdbplace.h"

#include <QCoreApplication>
#include <QDir>

#include <pwd.h>
#include <unistd.h>

namespace {

QString LocalDbProgramFolder()
{
    // applicationDirPath needs an application object; before one exists the current folder stands
    // in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

QString LocalDbServiceName(int port)
{
    // Only 3307 has a name of its own. All other ports share "MySQL" and so the same data folder.
    return port == 3307 ? QStringLiteral("MySQL_3307") : QStringLiteral("MySQL");
}

LocalDbPlace DefaultLocalDbPlace(int port)
{
    const QString folder = LocalDbProgramFolder();
    return {folder + QStringLiteral("/tools/database.sh"),
            folder + QStringLiteral("/database/") + LocalDbServiceName(port)};
}

QString LocalDbAdminUser()
{
    // Asks for the effective user, under whose rights the process runs. The entry lies in storage
    // that a later lookup may overwrite, so the name is copied at once.
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}
