// One annotation drawn over a picture: a line, a freehand pencil stroke, a
// rectangle, an ellipse ("circle"), a smoothed curve or a measured line
// (labelled with its length), with its colour and pen width. Points are in the picture's own pixels, so annotations keep
// their place at any zoom.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QDataStream;
class QPainter;

class CGraphObject
{
public:
    enum Kind { Line = 1, Pencil = 2, Rectangle = 3, Circle = 4, Curve = 5, Measure = 6 };

    CGraphObject(Kind kind, const QColor &colour, int width);

    Kind GetKind() const { return m_kind; }
    QColor GetColour() const { return m_colour; }
    int GetWidth() const { return m_width; }
    const QList<QPointF> &GetPoints() const { return m_points; }
    void AddPoint(const QPointF &point);
    // Line, rectangle and circle keep two points: the press and the current one.
    void SetEnd(const QPointF &point);
    void MoveBy(const QPointF &offset);
    // Rotates the points by 90 degrees within a picture of the given size.
    void Rotate(bool clockwise, const QSizeF &size);
    // A measured line's millimetres per picture pixel across and down; zero
    // measures in pixels.
    QPointF GetScale() const { return m_scale; }
    void SetScale(const QPointF &millimetresPerPixel) { m_scale = millimetresPerPixel; }
    double PixelLength() const;
    // "12.5 mm", or "120 px" without a scale.
    QString LengthText() const;
    bool HitTest(const QPointF &point, double tolerance) const;
    QRectF Bounds() const;
    void Draw(QPainter *painter) const;
    std::unique_ptr<CGraphObject> Clone() const;

    void Write(QDataStream &out) const;
    // nullptr when the stream holds no valid object.
    static std::unique_ptr<CGraphObject> Read(QDataStream &in);

private:
    Kind m_kind;
    QColor m_colour;
    int m_width;
    QList<QPointF> m_points;
    QPointF m_scale;
};
