/*
 * Decides whether a user gets a bar entry, paints the entry's picture and sends both to the host.
 */
#include "navbutton.h"

#include "checkright.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kRightOnlyHeldEntries = 1;
} // namespace

bool OffersNavEntry(PFN_BUS_SEND busSend, int right)
{
    // Without right 1 the first test already answers true; with it, the entry's own right alone
    // decides.
    return !CheckRight(busSend, kRightOnlyHeldEntries, false) || CheckRight(busSend, right, false);
}

QPixmap NavPicture(void (*draw)(QPainter &))
{
    QPixmap pixmap(33, 33);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

void AddNavButton(PFN_BUS_SEND busSend, NavBar bar, NAV_ITEM item, const QPixmap &picture)
{
    item.bitmap = new QPixmap(picture);
    BusSend<PM_UI_ADD_NAV_ITEM>(busSend, &item, bar);
}
