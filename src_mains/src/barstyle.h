// Colours and drawing steps that the menu bar, the left bar and the tab bar
// share, so that the three bars look alike.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QPixmap;

namespace BarStyle {

inline QColor Background() { return QColor(191, 219, 255); }
inline QColor PanelFill() { return QColor(228, 237, 249); }
inline QColor Border() { return QColor(119, 170, 232); }
inline QColor HoverFill() { return QColor(255, 244, 201); }
inline QColor HoverBorder() { return QColor(219, 206, 153); }

// A rectangle given by its edges, right and bottom excluded.
inline QRect Edges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// A 1-pixel border around a filled area.
void DrawPanel(QPainter &p, const QRect &r, const QColor &border, const QColor &fill);

// Raised edge in the highlight and shadow colours, filled with button face.
void DrawRaisedStrip(QPainter &p, const QRect &r);

// The bar's background with its splitter strip.
void DrawBarBackground(QPainter &p, const QRect &bar, const QRect &splitter);

// A caption tab of a bar, 10 pixels wider than its caption on each side; the
// active one has a border on three sides and is open towards the panel it
// belongs to (below it, or above it with one more pixel to join).
void DrawCaptionTab(QPainter &p, const QRect &captionRect, const QString &caption, bool active,
                    bool panelBelow);

// A tab with a border on three sides, filled as its panel.
void DrawOpenTab(QPainter &p, const QRect &r, bool openAtBottom);

// A picture scaled into target; pictures without alpha lose the colour of
// their top-left pixel, as the old bitmaps did.
void DrawPicture(QPainter &p, const QRect &target, const QPixmap &picture);

} // namespace BarStyle
