// Moves that many steps share.
#pragma once

#include "driver.h"

#include <QDir>
#include <QFile>

// Opens what a menu-bar button of a group opens: the group's tab first, then
// the button (posted: it may open a modal dialog). A button past the bar's
// end is scrolled into view with the bar's scroll mark, as a user would.
inline void OpenFromMenu(Step &s, const QString &group, const QString &button)
{
    s.act([group](CDriver &d) { d.barClickLater(group); });
    s.waitFor(QStringLiteral("the button ") + button + QStringLiteral(" of ") + group, [button](CDriver &d) {
        if (d.barShows(button))
            return true;
        d.barScrollRightLater();
        return false;
    });
    s.act([button](CDriver &d) { d.barClickLater(button); });
}

// The cell of today's work list in the patient's row under the heading; throws when none.
inline QString TodayCell(CDriver &d, const QString &patient, const QString &heading)
{
    for (QWidget *grid : d.grids(d.mainWindow())) {
        const int column = CDriver::rowTexts(grid, 0).indexOf(heading);
        if (column < 0)
            continue;
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            if (cells.contains(patient))
                return cells.value(column);
        }
    }
    throw StepFailed(QStringLiteral("today's work list has no row of ") + patient);
}

// Two workstations meet through files in the folder Q8_SCENARIO_MEET names
// (the test made it): one desk writes a file, the other waits for it.
inline QString MeetingFile(const QString &name)
{
    const QString folder = qEnvironmentVariable("Q8_SCENARIO_MEET");
    if (folder.isEmpty())
        throw StepFailed(QStringLiteral("Q8_SCENARIO_MEET names no folder"));
    return QDir(folder).filePath(name);
}

inline void TellOtherDesk(Step &s, const QString &name)
{
    s.act([name](CDriver &) {
        QFile file(MeetingFile(name));
        if (!file.open(QIODevice::WriteOnly))
            throw StepFailed(QStringLiteral("cannot write ") + file.fileName());
    });
}

inline void AwaitOtherDesk(Step &s, const QString &name, int seconds = 120)
{
    s.within(seconds).waitFor(QStringLiteral("the other workstation's ") + name,
                              [name](CDriver &) { return QFile::exists(MeetingFile(name)); });
}
