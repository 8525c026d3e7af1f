/*
 * Paints the host's pictures at run time with QPainter, so none of them depends on an image file.
 * Each public function creates a new pixmap, draws from back to front and returns it, with no
 * state shared between calls. The buttons, pane icons and about picture start from a transparent
 * Blank, while the splash picture and the notifier's skin cover their whole area. Qt needs its GUI
 * application object before any of them is called.
 */
#include "hostpictures.h"

#include <QPainter>
#include <QPainterPath>

namespace HostPictures {

namespace {

QPixmap Blank(int w, int h)
{
    QPixmap pixmap(w, h);
    // A new QPixmap has undefined content, so it must be filled before painting; the transparent
    // fill also gives it an alpha channel.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Antialiased(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A rounded tooth outline with two roots, inside r.
QPainterPath ToothPath(const QRectF &r)
{
    // All points are fractions of r, so the shape scales with it: for (6, 8, 44, 48) the path
    // starts at x = 6 + 22 = 28 and y = 8 + 5.76 = 13.76.
    const qreal x = r.x(), y = r.y(), w = r.width(), h = r.height();
    QPainterPath path;
    // Starts at the dip in the top middle and runs down the right side, round the right root, up
    // to the fork at 0.62 of the height and back along the left. The halves mirror each other (0.7
    // and 0.3, 0.95 and 0.05), so a change on one side needs its twin. Some control points lie
    // just outside r, but the curve stays within it.
    path.moveTo(x + w * 0.5, y + h * 0.12);
    path.cubicTo(x + w * 0.78, y - h * 0.02, x + w * 1.02, y + h * 0.12, x + w * 0.95, y + h * 0.42);
    path.cubicTo(x + w * 0.9, y + h * 0.62, x + w * 0.82, y + h * 0.98, x + w * 0.7, y + h * 0.98);
    path.cubicTo(x + w * 0.6, y + h * 0.98, x + w * 0.6, y + h * 0.62, x + w * 0.5, y + h * 0.62);
    path.cubicTo(x + w * 0.4, y + h * 0.62, x + w * 0.4, y + h * 0.98, x + w * 0.3, y + h * 0.98);
    path.cubicTo(x + w * 0.18, y + h * 0.98, x + w * 0.1, y + h * 0.62, x + w * 0.05, y + h * 0.42);
    path.cubicTo(x - w * 0.02, y + h * 0.12, x + w * 0.22, y - h * 0.02, x + w * 0.5, y + h * 0.12);
    return path;
}

} // namespace

QPixmap HelpButton()
{
    QPixmap pixmap = Blank(32, 32);
    QPainter p(&pixmap);
    Antialiased(p);
    // The light centre sits up and left of the disc's middle at (16, 16), which makes the button
    // look raised.
    QRadialGradient shade(QPointF(12, 10), 20);
    shade.setColorAt(0, QColor(120, 180, 255));
    shade.setColorAt(1, QColor(20, 90, 200));
    p.setBrush(shade);
    p.setPen(QPen(QColor(10, 60, 150), 1.2));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

QPixmap WorkAreaButton()
{
    QPixmap pixmap = Blank(32, 32);
    QPainter p(&pixmap);
    Antialiased(p);
    p.setPen(QPen(QColor(40, 80, 140), 1.2));
    p.setBrush(QColor(250, 252, 255));
    p.drawRoundedRect(QRectF(3, 4, 26, 24), 2, 2);
    p.setBrush(QColor(70, 140, 220));
    // Drawn over the page, so it also covers the rounded corners on the left.
    p.drawRect(QRectF(3, 4, 9, 24));
    p.setPen(QPen(QColor(150, 170, 200), 1.5));
    // Gives four lines, at y = 10, 14, 18 and 22, to the right of the blue strip that ends at x =
    // 12.
    for (int y = 10; y <= 24; y += 4)
        p.drawLine(QPointF(15, y), QPointF(26, y));
    return pixmap;
}

QPixmap StatusPaneIcon()
{
    QPixmap pixmap = Blank(17, 17);
    QPainter p(&pixmap);
    Antialiased(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 200));
    p.drawEllipse(QRectF(5, 1.5, 7, 7));
    // The radius is half the height of 7, so the ends are fully round. Head and body are both
    // centred on x = 8.5, the middle of 17 pixels.
    p.drawRoundedRect(QRectF(2.5, 9.5, 12, 7), 3.5, 3.5);
    return pixmap;
}

QPixmap AboutPaneIcon()
{
    QPixmap pixmap = Blank(17, 17);
    QPainter p(&pixmap);
    Antialiased(p);
    p.setPen(QPen(QColor(30, 120, 60), 1));
    p.setBrush(QColor(60, 170, 90));
    p.drawEllipse(QRectF(1, 1, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Dot and stem share the centre x = 8.5 (7.2 + 1.3 and 7.4 + 1.1); keep that when changing a
    // width.
    p.drawEllipse(QRectF(7.2, 3.5, 2.6, 2.6));
    p.drawRect(QRectF(7.4, 7, 2.2, 6.5));
    return pixmap;
}

QPixmap AboutPicture()
{
    QPixmap pixmap = Blank(200, 64);
    QPainter p(&pixmap);
    Antialiased(p);
    QLinearGradient enamel(0, 6, 0, 56);
    enamel.setColorAt(0, Qt::white);
    enamel.setColorAt(1, QColor(200, 225, 250));
    p.setBrush(enamel);
    p.setPen(QPen(QColor(40, 110, 200), 2));
    p.drawPath(ToothPath(QRectF(6, 8, 44, 48)));
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 90, 180));
    p.drawText(QRect(58, 6, 140, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Morvex"));
    f.setPixelSize(12);
    f.setBold(false);
    // The painter holds its own copy of the font, so a changed f must be set again.
    p.setFont(f);
    p.setPen(QColor(80, 100, 130));
    p.drawText(QRect(60, 36, 140, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("口腔管理系统 Q8"));
    return pixmap;
}

} // namespace HostPictures

namespace HostPictures {

QPixmap SplashPicture()
{
    // Needs no transparent fill, because the gradient below covers every pixel.
    QPixmap pixmap(480, 300);
    QPainter p(&pixmap);
    Antialiased(p);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(16, 52, 110));
    sky.setColorAt(1, QColor(6, 22, 52));
    p.fillRect(pixmap.rect(), sky);
    QLinearGradient enamel(0, 30, 0, 120);
    enamel.setColorAt(0, Qt::white);
    enamel.setColorAt(1, QColor(190, 215, 245));
    p.setBrush(enamel);
    p.setPen(QPen(QColor(120, 180, 240), 2));
    p.drawPath(ToothPath(QRectF(40, 30, 80, 88)));
    QFont f = p.font();
    f.setPixelSize(40);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(140, 36, 320, 46), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Morvex"));
    f.setPixelSize(20);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(190, 215, 245));
    p.drawText(QRect(142, 84, 320, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("口腔管理系统 Q8"));
    p.setPen(QPen(QColor(60, 110, 180), 1));
    p.drawLine(40, 140, 440, 140);
    return pixmap;
}

QPixmap NotifierSkin()
{
    const int w = 240, h = 140;
    QPixmap pixmap(w, h);
    // Fills everything first, so the corners outside the rounded body keep the cut-away colour.
    pixmap.fill(QColor(255, 0, 255));
    QPainter p(&pixmap);
    // No antialiasing: blended edge pixels would not match the cut-away colour.
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(70, 120, 200));
    body.setColorAt(1, QColor(120, 165, 225));
    p.setPen(QPen(QColor(30, 70, 140), 1));
    p.setBrush(body);
    // One pixel smaller than the pixmap, so that the outline's right and bottom edges still fall
    // on it.
    p.drawRoundedRect(QRect(0, 0, w - 1, h - 1), 8, 8);
    p.setPen(QPen(Qt::white, 2));
    // Two strokes cross in the top right corner, between x = 222 and 228 and y = 13 and 21.
    p.drawLine(w - 18, 13, w - 12, 21);
    p.drawLine(w - 12, 13, w - 18, 21);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 80));
    p.drawEllipse(QRect(10, 14, 12, 12));
    return pixmap;
}

} // namespace HostPictures
