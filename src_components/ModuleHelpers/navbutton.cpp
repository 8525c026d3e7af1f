#include "navbutton.h"

#include "checkright.h"

#include <QPixmap>

namespace {
constexpr int kRightOnlyHeldEntries = 1;
} // namespace

bool OffersNavEntry(PFN_BUS_SEND busSend, int right)
{
    return !CheckRight(busSend, kRightOnlyHeldEntries, false) || CheckRight(busSend, right, false);
}

void AddNavButton(PFN_BUS_SEND busSend, NavBar bar, NAV_ITEM item, const QPixmap &picture)
{
    item.bitmap = new QPixmap(picture);
    BusSend<PM_UI_ADD_NAV_ITEM>(busSend, &item, bar);
}
