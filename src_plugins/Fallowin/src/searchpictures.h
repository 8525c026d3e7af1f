// The search module's pictures, drawn in code: the tree's entry and
// selected-entry icons and the menu-bar button's magnifier.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace SearchPictures {

QIcon EntryIcon();
QIcon SelectedEntryIcon();
QPixmap MenuButton();

} // namespace SearchPictures
