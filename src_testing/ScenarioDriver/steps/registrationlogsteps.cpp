// The registration log "挂号记录查询", opened from "挂号记录" of "经营分析":
// the day's registrations of the three patients with their marks and doctors.
#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

namespace {

// Reads the registration log's window until the day's patients are all listed. The step opens the
// window, posts the query click, lets RegistrationLogShowsTheDay collect names from the grids,
// then takes a screenshot and closes the window with Escape.
const QString kRegistrationLog = QStringLiteral("挂号记录查询");

bool RegistrationLogShowsTheDay(CDriver &d)
{
    QStringList seen;
    for (QWidget *grid : d.grids(d.window(kRegistrationLog))) {
        // Row 0 holds the headings, so a grid without 接诊医生 there is some other list and its names
        // do not count.
        if (!CDriver::rowTexts(grid, 0).contains(QStringLiteral("接诊医生")))
            continue;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            d.note(cells.join(u' '));
            // The second cell is taken as the patient; value() gives an empty string for a shorter
            // row instead of failing.
            seen << cells.value(1);
        }
    }
    const QStringList missing = MissingPatients(seen);
    d.note(QStringLiteral("seen: %1; missing: %2").arg(seen.join(u' '), missing.join(u' ')));
    return missing.isEmpty();
}

const StepRegistrar registrationLog("list the day's registrations in 挂号记录", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("经营分析"), QStringLiteral("挂号记录"));
    s.waitFor(QStringLiteral("the window ") + kRegistrationLog, [](CDriver &d) { return d.findWindow(kRegistrationLog); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kRegistrationLog), QStringLiteral("查 询"))); });
    s.waitFor(QStringLiteral("王小明, 欧'阳娜 and 王晓梅"), RegistrationLogShowsTheDay);
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("registration-log"), d.window(kRegistrationLog));
        d.keyLater(d.window(kRegistrationLog), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the window to close"), [](CDriver &d) { return !d.findWindow(kRegistrationLog); });
});

} // namespace
