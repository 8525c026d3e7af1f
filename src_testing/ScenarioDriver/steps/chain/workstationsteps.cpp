// Two workstations on one database: the second desk tells the first it is
// logged in (a file in the folder Q8_SCENARIO_MEET names, which the test
// made), then sees the patient the first desk registers arrive over the
// workstation messaging, in its work list and its quick search; then the
// first desk writes a visit record the second desk's open browser shows.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

namespace {

const StepRegistrar ready("tell the other workstation it is ready",
                         [](Step &s) { TellOtherDesk(s, QStringLiteral("ready")); });

const StepRegistrar browserReady("tell the other workstation its browser is open",
                                 [](Step &s) { TellOtherDesk(s, QStringLiteral("browser")); });

const StepRegistrar awaitBrowser("wait for the other workstation's browser",
                                 [](Step &s) { AwaitOtherDesk(s, QStringLiteral("browser")); });

const StepRegistrar workstationArrival("see 王小明 arrive in the work list", [](Step &s) {
    const QString name = Shown(kPatients[0].name);
    s.within(90).waitFor(name + QStringLiteral(" in the work lists"), [name](CDriver &d) {
        return d.shows(d.mainWindow(), name);
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("second-desk-work-list")); });
});

} // namespace
