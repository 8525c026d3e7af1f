// Drawing of the tooth pictures. Each shape is given for an upper tooth
// (roots up, crown down) and mirrored for the lower jaw.
#include "toothpicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Ids by group, in the order permanent unmarked, primary unmarked,
// permanent marked, primary marked.
constexpr int kBitmapIds[6][4] = {
    {4001, 4007, 4013, 4020}, {4002, 4008, 4014, 4021}, {4003, 4009, 4015, 4022},
    {4004, 4010, 4016, 4023}, {4005, 4011, 4017, 4024}, {4006, 4012, 4018, 4019},
};

// The picture test counts pixels of exactly these root colours and of the marked crown, so a
// change here has to be made there too.
const QColor kPermanentRoot(150, 150, 150);
const QColor kPrimaryRoot(245, 228, 160);
const QColor kCrown(255, 255, 255);
const QColor kMarkedCrown(255, 120, 255); // light enough for the blue number on it
const QColor kOutline(90, 90, 90);

// Points are in the 30 x 52 box of an upper tooth. Closing the path gives the outline its last
// side.
QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

// The three roots end at y = 30, two pixels below the crown's top edge at 28, so the crown covers
// the joint.
QPainterPath MolarRoots()
{
    QPainterPath roots = Polygon({{4, 30}, {6, 7}, {9, 3}, {12, 30}});
    roots.addPath(Polygon({{12, 30}, {14, 9}, {16, 9}, {18, 30}}));
    roots.addPath(Polygon({{18, 30}, {21, 3}, {24, 7}, {26, 30}}));
    return roots;
}

QPainterPath MolarCrown()
{
    QPainterPath crown;
    crown.addRoundedRect(QRectF(2, 28, 26, 21), 5, 5);
    return crown;
}

QPainterPath PremolarRoot()
{
    return Polygon({{9, 30}, {13, 2}, {17, 2}, {21, 30}});
}

QPainterPath PremolarCrown()
{
    return Polygon({{7, 28}, {23, 28}, {23, 41}, {15, 50}, {7, 41}});
}

QPainterPath IncisorRoot()
{
    return Polygon({{10, 28}, {14, 3}, {16, 3}, {20, 28}});
}

QPainterPath IncisorCrown()
{
    QPainterPath crown;
    crown.moveTo(9, 26);
    crown.lineTo(21, 26);
    crown.lineTo(22, 46);
    // The control point at y = 51 is not reached: the biting edge bends from 46 down to 48.5 in
    // the middle.
    crown.quadTo(15, 51, 8, 46);
    crown.closeSubpath();
    return crown;
}

// The order matters: the crown is painted over the root ends.
void DrawShape(QPainter &painter, const QPainterPath &roots, const QPainterPath &crown, const QColor &rootColour,
               const QColor &crownColour)
{
    painter.setPen(QPen(kOutline, 1));
    painter.setBrush(rootColour);
    painter.drawPath(roots);
    painter.setBrush(crownColour);
    painter.drawPath(crown);
}

} // namespace

ToothPicture::Group ToothPicture::GroupOf(int index)
{
    // Both jaws share the same columns. Position 20 is column 4, three steps from the middle, so
    // kind 1, and the lower jaw adds 3: group 4, LowerPremolars.
    const int column = index % 16;
    const int fromMiddle = column < 8 ? 7 - column : column - 8; // 0 for the first incisor
    const int kind = fromMiddle < 2 ? 2 : fromMiddle < 5 ? 1 : 0; // molars, premolars, incisors
    return Group((index < 16 ? 0 : 3) + kind);
}

int ToothPicture::BitmapId(int index, bool permanent, bool marked)
{
    // The column is 2 for marked plus 1 for primary, matching the order of the table. Position 20,
    // primary and marked, is row 4, column 3: id 4024.
    return kBitmapIds[GroupOf(index)][(marked ? 2 : 0) + (permanent ? 0 : 1)];
}

void ToothPicture::Draw(QPainter &painter, int bitmapId)
{
    // Group and state are found by searching the table, since the ids follow no single formula:
    // the last column runs from 4020 to 4024 and ends with 4019.
    for (int group = 0; group < 6; ++group) {
        for (int state = 0; state < 4; ++state) {
            if (kBitmapIds[group][state] != bitmapId)
                continue;
            const bool primary = state % 2 == 1, marked = state >= 2, lower = group >= LowerMolars;
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            // Clears the box before the coordinates are flipped, so the same rectangle serves both
            // jaws.
            painter.fillRect(QRect(0, 0, Width, Height), Qt::white);
            if (lower) {
                // Together these map y to 52 - y, which moves a molar crown from 28-49 to 3-24.
                // The flip alone would put the picture above the cell, at negative y.
                painter.translate(0, Height);
                painter.scale(1, -1);
            }
            const QColor root = primary ? kPrimaryRoot : kPermanentRoot;
            const QColor crown = marked ? kMarkedCrown : kCrown;
            switch (group % 3) {
            case 0:
                DrawShape(painter, MolarRoots(), MolarCrown(), root, crown);
                break;
            case 1:
                DrawShape(painter, PremolarRoot(), PremolarCrown(), root, crown);
                break;
            default:
                DrawShape(painter, IncisorRoot(), IncisorCrown(), root, crown);
            }
            // Undoes the flip, so that the frame and number the cell draws next are not upside
            // down.
            painter.restore();
            return;
        }
    }
}
