// Drawn pictures for the menu-bar entries; no image files are needed.
#include "chargeicons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

namespace {

// Each bitmap number gets its own tint of the same receipt slip.
QColor Tint(int bitmapId)
{
    return QColor::fromHsv((bitmapId * 47) % 360, 150, 200);
}

// A receipt slip with a torn lower edge and a yuan sign.
void DrawSlip(QPainter &p, const QColor &tint)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tint.darker(160), 1.2));
    p.setBrush(QColor(252, 252, 246));
    const QPointF slip[] = {{7, 3}, {25, 3}, {25, 27}, {22, 29}, {19, 27}, {16, 29}, {13, 27}, {10, 29}, {7, 27}};
    p.drawPolygon(slip, 9);
    p.setBrush(tint);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(16, 14), 7, 7);
    p.setPen(QPen(Qt::white, 1.6));
    p.drawLine(QPointF(13, 10), QPointF(16, 14));
    p.drawLine(QPointF(19, 10), QPointF(16, 14));
    p.drawLine(QPointF(16, 14), QPointF(16, 19));
    p.drawLine(QPointF(13, 15), QPointF(19, 15));
}

} // namespace

QPixmap *NewChargePicture(int bitmapId)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    auto *pixmap = new QPixmap(32, 32);
    pixmap->fill(Qt::transparent);
    QPainter p(pixmap);
    DrawSlip(p, Tint(bitmapId));
    return pixmap;
}
