// A workstation as tools/run.sh makes it: its Config.xml names no database,
// so the desk works on the default one of its private server, which the exit
// backup must then find too.
#include "driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const QString kDefaultDatabase = QStringLiteral("zv");

QString ProgramConfigText()
{
    QFile config(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Config.xml")));
    return config.open(QIODevice::ReadOnly) ? QString::fromUtf8(config.readAll()) : QString();
}

const StepRegistrar defaultDatabase("see the desk on the default database zv, none named in Config.xml", [](Step &s) {
    s.act([](CDriver &d) {
        const QString config = ProgramConfigText();
        if (!config.contains(QStringLiteral("<DBConnect>")))
            throw StepFailed(QStringLiteral("Config.xml beside Q8 has no DBConnect: ") + config);
        if (config.contains(QStringLiteral("dbname")))
            throw StepFailed(QStringLiteral("Config.xml names a database: ") + config);
        const QString database = d.sqlValue(QStringLiteral("SELECT DATABASE() AS db"), "db");
        if (database != kDefaultDatabase)
            throw StepFailed(QStringLiteral("the desk works on \"%1\", not on %2").arg(database, kDefaultDatabase));
    });
});

} // namespace
