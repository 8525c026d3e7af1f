// The buttons a module puts on the host's bars after login. A role that
// holds right 1 sees only the entries whose right it holds; any other role
// sees every entry.
#pragma once

#include "bus.h"

class QPainter;
class QPixmap;

// Whether the user gets an entry guarded by that right (asked without message).
bool OffersNavEntry(PFN_BUS_SEND busSend, int right);

// A bar button's picture: draw paints it on a transparent, antialiased 33x33 pixmap.
QPixmap NavPicture(void (*draw)(QPainter &));

// Sends the button with a copy of the picture, which the host then owns.
void AddNavButton(PFN_BUS_SEND busSend, NavBar bar, NAV_ITEM item, const QPixmap &picture);
