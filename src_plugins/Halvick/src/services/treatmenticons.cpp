// Drawn pictures for the menu-bar entries; no image files are needed.
#include "treatmenticons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

// bitmapId only picks the hue: 2007 gives 2007 * 53 % 360 = 171 and 2008 gives 224, so
// neighbouring entries differ clearly in colour.
QPixmap *NewTreatmentPicture(int bitmapId)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *pixmap = new QPixmap(32, 32);
    // A new QPixmap starts with undefined content, so it is cleared before painting.
    pixmap->fill(Qt::transparent);
    QPainter p(pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A record sheet with a tooth, tinted per entry.
    const QColor tint = QColor::fromHsv((bitmapId * 53) % 360, 140, 190);
    p.setPen(QPen(tint.darker(170), 1.2));
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
    p.setPen(QPen(tint, 1.4));
    // Runs for y = 20 and y = 23, two text lines below the tooth.
    for (int y = 20; y <= 25; y += 3)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    // The outline ends at its starting point (11, 7), so the fill has no open edge.
    QPainterPath tooth;
    tooth.moveTo(11, 7);
    tooth.cubicTo(11, 5, 21, 5, 21, 7);
    tooth.cubicTo(21, 11, 19, 17, 18, 17);
    tooth.lineTo(16, 13);
    tooth.lineTo(14, 17);
    tooth.cubicTo(13, 17, 11, 11, 11, 7);
    p.setBrush(tint);
    p.setPen(Qt::NoPen);
    p.drawPath(tooth);
    return pixmap;
}
