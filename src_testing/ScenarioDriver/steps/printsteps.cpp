// The print service offers its settings button to a user with the right.
#include "driver.h"
#include "stepparts.h"

namespace {

const StepRegistrar printSetup("the setup menu offers 打印设置", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("设置")); });
    s.waitFor(QStringLiteral("the button 打印设置"), [](CDriver &d) { return d.barShows(QStringLiteral("打印设置")); });
});

} // namespace
