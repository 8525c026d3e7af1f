// The treatment records' outpatient log "门诊日志", opened from its menu entry.
#include "driver.h"
#include "stepparts.h"

namespace {

// One text serves as both menu entry and window title, so opening, finding and closing the dialog
// all depend on it. The step changes no data; it takes a screenshot and leaves with Escape.
const QString kTreatLog = QStringLiteral("门诊日志");

const StepRegistrar treatLog("open the outpatient log", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), kTreatLog);
    s.waitFor(QStringLiteral("the dialog ") + kTreatLog, [](CDriver &d) { return d.findWindow(kTreatLog); });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-8-outpatient-log"), d.window(kTreatLog));
        d.keyLater(d.window(kTreatLog), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kTreatLog); });
});

} // namespace
