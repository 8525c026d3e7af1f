// The operation log viewer: the day's entries are listed.
#include "driver.h"
#include "stepparts.h"

#include <QDate>

namespace {

// Opens the log viewer from its menu button, presses its query button and passes once a grid row
// holds today's date.
const QString kViewer = QStringLiteral("操作记录查询");

const StepRegistrar readLog("read the day's entries in the operation log", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("操作日志"));
    s.waitFor(QStringLiteral("the viewer ") + kViewer, [](CDriver &d) { return d.findView(kViewer); });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.findView(kViewer), "query")); });
    s.waitFor(QStringLiteral("entries of today"), [](CDriver &d) {
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        int found = 0;
        QStringList first;
        for (QWidget *grid : d.grids(d.findView(kViewer)))
            for (int r = 0; r < CDriver::rowCount(grid); ++r) {
                // The cells are joined before the search, so the date may stand in any column and
                // may be followed by a time. A header row is looked at too but counts only if it
                // holds the date.
                const QStringList row = CDriver::rowTexts(grid, r);
                if (row.join(QLatin1Char(' ')).contains(today)) {
                    ++found;
                    // Each match replaces the one before, so the note quotes the last matching
                    // row.
                    first = row;
                }
            }
        d.note(QStringLiteral("%1 rows of today, e.g. %2").arg(found).arg(first.join(QLatin1Char(' '))));
        return found > 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-6-operation-log")); });
});

} // namespace
