/*
 * Paints the menu-bar picture in memory, with no image file.
 */
#include "varrickbutton.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// Three stacked disks of a database with an arrow going out of them.
void DrawDataStack(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 110), 1.2));
    // Drawn from the bottom up, with tops at 20, 13 and 6, so each higher disk covers the upper
    // edge of the one below.
    for (int i = 2; i >= 0; --i) {
        const qreal top = 6 + i * 7;
        p.setBrush(QColor(120 + i * 30, 170 + i * 20, 220));
        p.drawRect(QRectF(4, top + 3, 20, 6));
        p.drawEllipse(QRectF(4, top, 20, 6));
    }
    p.setPen(QPen(QColor(30, 140, 60), 2.2));
    p.drawLine(QPointF(22, 24), QPointF(30, 16));
    p.drawLine(QPointF(30, 16), QPointF(25, 16));
    p.drawLine(QPointF(30, 16), QPointF(30, 21));
}

} // namespace

QPixmap *NewVarrickButtonPicture()
{
    // A QPixmap needs a QGuiApplication; a console program or no application object gives null.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *pixmap = new QPixmap(33, 32);
    pixmap->fill(Qt::transparent);
    QPainter p(pixmap);
    DrawDataStack(p);
    return pixmap;
}
