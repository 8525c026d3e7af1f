/*
 * Paints the parts that the bars have in common, using the painter the caller passes in.
 * DrawBarBackground builds on DrawRaisedStrip and DrawCaptionTab on DrawOpenTab. The pen is
 * changed without being restored, so a caller must set its own before drawing on.
 */
#include "barstyle.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace BarStyle {

void DrawPanel(QPainter &p, const QRect &r, const QColor &border, const QColor &fill)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.fillRect(r, fill);
    p.setPen(border);
    // A 1-pixel outline covers one pixel more than the rectangle's size, so 100 wide is drawn as
    // 99 to stay inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void DrawRaisedStrip(QPainter &p, const QRect &r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const QPalette pal = QGuiApplication::palette();
    p.fillRect(r, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light edges, so the two shared corners end up dark.
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void DrawBarBackground(QPainter &p, const QRect &bar, const QRect &splitter)
{
    p.fillRect(bar, Background());
    DrawRaisedStrip(p, splitter);
}

void DrawCaptionTab(QPainter &p, const QRect &captionRect, const QString &caption, bool active, bool panelBelow)
{
    if (captionRect.isNull())
        return;
    // A 50 x 20 caption gives a tab of 70 x 22 with the panel below, or 70 x 23 with it above.
    if (active)
        DrawOpenTab(p, captionRect.adjusted(-10, panelBelow ? -1 : -2, 10, 1), panelBelow);
    p.setPen(Qt::black);
    p.drawText(captionRect.adjusted(-10, 6, 10, 6), Qt::AlignHCenter | Qt::AlignTop, caption);
}

void DrawOpenTab(QPainter &p, const QRect &r, bool openAtBottom)
{
    p.fillRect(r, PanelFill());
    p.setPen(Border());
    const QPoint closedLeft = openAtBottom ? r.topLeft() : r.bottomLeft();
    const QPoint closedRight = openAtBottom ? r.topRight() : r.bottomRight();
    const QPoint openLeft = openAtBottom ? r.bottomLeft() : r.topLeft();
    const QPoint openRight = openAtBottom ? r.bottomRight() : r.topRight();
    // Three strokes run from the open side round the closed one and back; the fourth edge is left
    // out so that tab and panel merge.
    p.drawLine(openLeft, closedLeft);
    p.drawLine(closedLeft, closedRight);
    p.drawLine(closedRight, openRight);
}

void DrawPicture(QPainter &p, const QRect &target, const QPixmap &picture)
{
    if (picture.isNull())
        return;
    QPixmap shown = picture;
    if (!picture.hasAlphaChannel()) {
        // Every pixel of this colour becomes transparent, also inside the picture. The mask goes
        // on the copy, so the caller's pixmap stays as it was.
        const QColor key = picture.toImage().pixelColor(0, 0);
        shown.setMask(picture.createMaskFromColor(key, Qt::MaskInColor));
    }
    p.drawPixmap(target, shown);
}

} // namespace BarStyle
