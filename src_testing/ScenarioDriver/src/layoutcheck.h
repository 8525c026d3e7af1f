// What a user sees wrong in a window's layout: a text wider than the widget
// showing it, visible siblings drawn over each other, a child cut off by its
// parent, grid columns cut to "…" beside empty room, and a date field in the
// locale's form ("16 Dec 2026") instead of the window's, and a list showing a
// record's internal id (32 hex digits) instead of its name. One line a fault,
// naming the widgets by class, object name and text.
#pragma once

#include <QStringList>

class QWidget;

namespace LayoutCheck {

QStringList Faults(QWidget *window);

} // namespace LayoutCheck
