// The staff pickers of the tracking views: a combo tree with tick boxes,
// "全部" over the active staff of some categories; the ticked ids as a
// condition, none when "全部" (or nobody) is ticked.
#pragma once

#include "bus.h"

#include <QStringList>

class Nettleby;

namespace StaffComboTree {

// list keeps the workers the items point at; it must outlive the box's use.
void Fill(PFN_BUS_SEND busSend, Nettleby *box, WORKER_LIST &list, int mask);
QStringList CheckedIds(const Nettleby *box);

} // namespace StaffComboTree
