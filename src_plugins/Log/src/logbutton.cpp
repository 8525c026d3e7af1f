/*
 * Paints a small picture from fixed coordinates onto a transparent pixmap and hands it to the
 * caller.
 */
#include "logbutton.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// A ruled page with a pencil across its corner: a book of entries.
void DrawLogBook(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 80, 110), 1.2));
    p.setBrush(QColor(252, 250, 240));
    p.drawRoundedRect(QRectF(5, 3, 20, 26), 2, 2);
    p.setPen(QPen(QColor(150, 165, 190), 1.4));
    // Ruled lines at y = 9, 13, 17 and 21; the next step, 25, is past the limit.
    for (int y = 9; y <= 23; y += 4)
        p.drawLine(QPointF(9, y), QPointF(21, y));
    p.setPen(QPen(QColor(120, 70, 20), 1.0));
    p.setBrush(QColor(240, 180, 40));
    const QPointF pencil[] = {{28, 14}, {31, 17}, {20, 28}, {16, 29}, {17, 25}};
    p.drawPolygon(pencil, 5);
}

} // namespace

QPixmap *NewLogButtonPicture()
{
    // A QPixmap needs a QGuiApplication, so a process with only a core application gets no
    // picture.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *pixmap = new QPixmap(32, 32);
    pixmap->fill(Qt::transparent);
    QPainter p(pixmap);
    DrawLogBook(p);
    return pixmap;
}
