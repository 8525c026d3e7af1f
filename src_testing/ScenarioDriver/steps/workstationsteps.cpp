// Two workstations on one database: the second desk tells the first it is
// logged in (a file in the folder Q8_SCENARIO_MEET names, which the test
// made), then sees the patient the first desk registers arrive over the
// workstation messaging, in its work list and its quick search.
#include "clinicdata.h"
#include "driver.h"

#include <QDir>
#include <QFile>

namespace {

QString MeetingFile(const char *name)
{
    const QString folder = qEnvironmentVariable("Q8_SCENARIO_MEET");
    if (folder.isEmpty())
        throw StepFailed(QStringLiteral("Q8_SCENARIO_MEET names no folder"));
    return QDir(folder).filePath(QString::fromLatin1(name));
}

const StepRegistrar ready("tell the other workstation it is ready", [](Step &s) {
    s.act([](CDriver &) {
        QFile file(MeetingFile("ready"));
        if (!file.open(QIODevice::WriteOnly))
            throw StepFailed(QStringLiteral("cannot write ") + file.fileName());
    });
});

const StepRegistrar arrival("see 王小明 arrive in the work list", [](Step &s) {
    const QString name = Shown(kPatients[0].name);
    s.within(90).waitFor(name + QStringLiteral(" in the work lists"), [name](CDriver &d) {
        return d.shows(d.mainWindow(), name);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-work-list")); });
});

} // namespace
