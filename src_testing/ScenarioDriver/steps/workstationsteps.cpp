// Two workstations on one database: the second desk tells the first it is
// logged in (a file in the folder Q8_SCENARIO_MEET names, which the test
// made), then sees the patient the first desk registers arrive over the
// workstation messaging, in its work list and its quick search; then the
// first desk writes a visit record the second desk's open browser shows.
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

const StepRegistrar browserReady("tell the other workstation its browser is open", [](Step &s) {
    s.act([](CDriver &) {
        QFile file(MeetingFile("browser"));
        if (!file.open(QIODevice::WriteOnly))
            throw StepFailed(QStringLiteral("cannot write ") + file.fileName());
    });
});

const StepRegistrar awaitBrowser("wait for the other workstation's browser", [](Step &s) {
    s.within(120).waitFor(QStringLiteral("the other workstation's browser"),
                          [](CDriver &) { return QFile::exists(MeetingFile("browser")); });
});

const StepRegistrar arrival("see 王小明 arrive in the work list", [](Step &s) {
    const QString name = Shown(kPatients[0].name);
    s.within(90).waitFor(name + QStringLiteral(" in the work lists"), [name](CDriver &d) {
        return d.shows(d.mainWindow(), name);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-work-list")); });
});

} // namespace
