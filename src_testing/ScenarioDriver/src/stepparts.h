// Moves that many steps share.
#pragma once

#include "driver.h"

// Opens what a menu-bar button of a group opens: the group's tab first, then
// the button (posted: it may open a modal dialog).
inline void OpenFromMenu(Step &s, const QString &group, const QString &button)
{
    s.act([group](CDriver &d) { d.barClickLater(group); });
    s.waitFor(QStringLiteral("the button ") + button + QStringLiteral(" of ") + group,
              [button](CDriver &d) { return d.barShows(button); });
    s.act([button](CDriver &d) { d.barClickLater(button); });
}
