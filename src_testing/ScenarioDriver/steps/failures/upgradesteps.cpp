// The start after an upgrade copy was published in the file store: Q8 tells
// the user the upgrade is done, before any window of its own, and ends.
#include "driver.h"

namespace {

const StepRegistrar upgradeDone("accept the finished upgrade", [](Step &s) {
    s.within(90).waitFor(QStringLiteral("the box of the finished upgrade"),
                         [](CDriver &d) { return d.confirmBox(QStringLiteral("刚完成了自动升级操作")); });
});

} // namespace
