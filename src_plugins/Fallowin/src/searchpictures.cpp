/*
 * Paints the pictures at run time on transparent pixmaps, so no image files are needed. Both entry
 * icons share one sheet drawing and differ in fill colour.
 */
#include "searchpictures.h"

#include <QPainter>

namespace {

// A leaf of the page list: a small sheet, folded at one corner.
QPixmap Sheet(const QColor &fill)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(70, 90, 120));
    p.setBrush(fill);
    // Clockwise from the top left; the edge from (10, 1.5) to (13, 4.5) is the cut corner, and the
    // two lines below complete its flap.
    const QPointF sheet[] = {{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}};
    p.drawPolygon(sheet, 5);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
    // Three lines of writing, at y = 7, 9 and 11.
    for (int y = 7; y <= 12; y += 2)
        p.drawLine(QPointF(5, y), QPointF(11, y));
    return pixmap;
}

} // namespace

namespace SearchPictures {

QIcon EntryIcon() { return QIcon(Sheet(Qt::white)); }

QIcon SelectedEntryIcon() { return QIcon(Sheet(QColor(255, 225, 120))); }

QPixmap MenuButton()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 3));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(QColor(120, 80, 30), 5, Qt::SolidLine, Qt::RoundCap));
    // On the diagonal the lens ends near 13 + 8 × 0.71 = 18.7, so a handle from 19 meets its rim.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    return pixmap;
}

} // namespace SearchPictures
