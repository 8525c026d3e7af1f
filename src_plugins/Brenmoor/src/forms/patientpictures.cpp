/*
 * Paints a rounded tile, then a head and shoulders over it.
 */
#include "patientpictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

QPixmap *NewPatientPicture(int pictureId)
{
    // A QPixmap needs a GUI application.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *pixmap = new QPixmap(32, 32);
    pixmap->fill(Qt::transparent);
    QPainter p(pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Hue steps by 37 degrees and wraps: id 10 gives 370, thus 10.
    p.setBrush(QColor::fromHsv((pictureId * 37) % 360, 90, 230));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    p.setBrush(QColor(40, 70, 110));
    p.drawEllipse(QRectF(11, 6, 10, 10));
    p.drawPie(QRectF(6, 17, 20, 20), 0, 180 * 16);
    return pixmap;
}
