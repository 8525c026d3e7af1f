// A list window of "经营分析" run for the day: the three patients of the day
// appear in its grid, it is photographed and closed with Esc.
#pragma once

#include "clinicdata.h"
#include "driver.h"
#include "stepparts.h"

struct DayPatientList {
    QString button;      // of "经营分析"
    QString title;       // of the window it opens
    QString run;         // the button that fills the grid
    QString heading;     // a caption of the grid's header row
    int nameColumn;
    QString screenshot;
};

inline bool DayPatientListShowsTheDay(CDriver &d, const DayPatientList &list)
{
    QStringList seen;
    for (QWidget *grid : d.grids(d.window(list.title))) {
        if (!CDriver::rowTexts(grid, 0).contains(list.heading))
            continue;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            d.note(cells.join(u' '));
            seen << cells.value(list.nameColumn);
        }
    }
    const QStringList missing = MissingPatients(seen);
    d.note(QStringLiteral("seen: %1; missing: %2").arg(seen.join(u' '), missing.join(u' ')));
    return missing.isEmpty();
}

inline void ListTheDaysPatients(Step &s, const DayPatientList &list)
{
    OpenFromMenu(s, QStringLiteral("经营分析"), list.button);
    s.waitFor(QStringLiteral("the window ") + list.title, [list](CDriver &d) { return d.findWindow(list.title); });
    s.act([list](CDriver &d) { d.clickLater(d.button(d.window(list.title), list.run)); });
    s.waitFor(QStringLiteral("王小明, 欧'阳娜 and 王晓梅"),
              [list](CDriver &d) { return DayPatientListShowsTheDay(d, list); });
    s.act([list](CDriver &d) {
        d.screenshot(list.screenshot, d.window(list.title));
        d.keyLater(d.window(list.title), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the window to close"), [list](CDriver &d) { return !d.findWindow(list.title); });
}
