// Annotation objects: drawing, hit testing and their stream form
// (kind, colour, width, points, and a measured line's scale).
#include "graphobject.h"

#include <QDataStream>
#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

// The width is held to 1 to 50 here, which also covers widths coming from a stream through Read: 0
// becomes 1 and 200 becomes 50.
CGraphObject::CGraphObject(Kind kind, const QColor &colour, int width)
    : m_kind(kind), m_colour(colour), m_width(qBound(1, width, 50))
{
}

void CGraphObject::AddPoint(const QPointF &point)
{
    m_points.append(point);
}

// The first call on an empty object sets start and end to the same point; later calls move only
// the second point. That suits shapes defined by two points: on a longer stroke it would replace
// the second point, not the last.
void CGraphObject::SetEnd(const QPointF &point)
{
    if (m_points.isEmpty())
        m_points.append(point);
    if (m_points.size() < 2)
        m_points.append(point);
    else
        m_points[1] = point;
}

void CGraphObject::MoveBy(const QPointF &offset)
{
    for (QPointF &point : m_points)
        point += offset;
}

// The size is that of the picture before the turn. In a 100 x 60 picture, (10, 20) turned
// clockwise becomes (60 - 20, 10) = (40, 10), and counterclockwise (20, 100 - 10) = (20, 90).
void CGraphObject::Rotate(bool clockwise, const QSizeF &size)
{
    for (QPointF &point : m_points) {
        point = clockwise ? QPointF(size.height() - point.y(), point.x())
                          : QPointF(point.y(), size.width() - point.x());
    }
    // A quarter turn swaps the axes, so their scales swap too; otherwise a measured length would
    // change when the two differ.
    m_scale = m_scale.transposed();
}

double CGraphObject::PixelLength() const
{
    return m_points.size() < 2 ? 0 : QLineF(m_points.first(), m_points.last()).length();
}

QString CGraphObject::LengthText() const
{
    // Both scales must be positive for millimetres; otherwise the length is given in pixels. Each
    // axis is scaled before the distance is taken, as pixels need not be square: an offset of (30,
    // 40) at 0.1 mm per pixel gives 3 and 4, hence "5.0 mm".
    if (m_scale.x() <= 0 || m_scale.y() <= 0)
        return QStringLiteral("%1 px").arg(PixelLength(), 0, 'f', 0);
    const QPointF delta = m_points.size() < 2 ? QPointF() : m_points.last() - m_points.first();
    const double millimetres = std::hypot(delta.x() * m_scale.x(), delta.y() * m_scale.y());
    return QStringLiteral("%1 mm").arg(millimetres, 0, 'f', 1);
}

// The box of the points alone, without the pen width, which HitTest adds itself. A horizontal line
// gives a height of 0.
QRectF CGraphObject::Bounds() const
{
    if (m_points.isEmpty())
        return QRectF();
    QPointF low = m_points.first();
    QPointF high = low;
    for (const QPointF &point : m_points) {
        low = QPointF(qMin(low.x(), point.x()), qMin(low.y(), point.y()));
        high = QPointF(qMax(high.x(), point.x()), qMax(high.y(), point.y()));
    }
    return QRectF(low, high);
}

namespace {

double DistanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    // Position of the nearest point along the segment, 0 at a and 1 at b; the divisor is the
    // squared length. From (0, 0) to (10, 0), the point (13, 4) gives 1.3, held to 1, and so a
    // distance of 5. A segment of no length uses a.
    double t = length > 0 ? QPointF::dotProduct(p - a, ab) / length : 0;
    t = qBound(0.0, t, 1.0);
    return QLineF(p, a + t * ab).length();
}

} // namespace

bool CGraphObject::HitTest(const QPointF &point, double tolerance) const
{
    const double reach = tolerance + m_width / 2.0;
    if (m_points.size() == 1)
        return QLineF(point, m_points.first()).length() <= reach;
    // These two kinds are hit anywhere within their box, the inside included, and a circle also in
    // the corners outside its outline.
    if (m_kind == Rectangle || m_kind == Circle)
        return Bounds().adjusted(-reach, -reach, reach, reach).contains(point);
    for (qsizetype i = 1; i < m_points.size(); ++i) {
        if (DistanceToSegment(point, m_points[i - 1], m_points[i]) <= reach)
            return true;
    }
    return false;
}

void CGraphObject::Draw(QPainter *painter) const
{
    if (m_points.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_colour, m_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    const QPointF first = m_points.first();
    const QPointF last = m_points.last();
    switch (m_kind) {
    case Line:
        painter->drawLine(first, last);
        break;
    case Measure: {
        painter->drawLine(first, last);
        QFont font = painter->font();
        // The label grows with the line: width 3 gives 18 pixels. The painter's font is changed
        // here, which the restore at the end undoes.
        font.setPixelSize(12 + 2 * m_width);
        painter->setFont(font);
        painter->drawText(last + QPointF(6, -6), LengthText());
        break;
    }
    case Rectangle:
        // The end may lie left of or above the start, so the rectangle is normalised first.
        painter->drawRect(QRectF(first, last).normalized());
        break;
    case Circle:
        painter->drawEllipse(QRectF(first, last).normalized());
        break;
    case Pencil:
        painter->drawPolyline(m_points.constData(), static_cast<int>(m_points.size()));
        break;
    case Curve: {
        // Quadratic pieces through the midpoints smooth the stroke.
        QPainterPath path(first);
        // For points p0 to p3 the pieces end at the middle of p1-p2 and of p2-p3, with p1 and p2
        // as control points, and a straight line then reaches p3. Neighbouring pieces share a
        // tangent where they meet. Two points give just the line.
        for (qsizetype i = 1; i + 1 < m_points.size(); ++i)
            path.quadTo(m_points[i], (m_points[i] + m_points[i + 1]) / 2);
        path.lineTo(last);
        painter->drawPath(path);
        break;
    }
    }
    painter->restore();
}

std::unique_ptr<CGraphObject> CGraphObject::Clone() const
{
    auto copy = std::make_unique<CGraphObject>(m_kind, m_colour, m_width);
    copy->m_points = m_points;
    copy->m_scale = m_scale;
    return copy;
}

// Read must take the fields in this same order and with these types. The scale follows only for
// Measure, so the kind decides how long a record is.
void CGraphObject::Write(QDataStream &out) const
{
    out << qint32(m_kind) << quint32(m_colour.rgba()) << qint32(m_width) << m_points;
    if (m_kind == Measure)
        out << m_scale;
}

std::unique_ptr<CGraphObject> CGraphObject::Read(QDataStream &in)
{
    qint32 kind = 0;
    quint32 rgba = 0;
    qint32 width = 0;
    QList<QPointF> points;
    QPointF scale;
    in >> kind >> rgba >> width >> points;
    if (kind == Measure)
        in >> scale;
    // Gives null for a broken stream or an unknown kind, so callers must check. The range test
    // relies on Line being the lowest kind and Measure the highest.
    if (in.status() != QDataStream::Ok || kind < Line || kind > Measure)
        return nullptr;
    auto object = std::make_unique<CGraphObject>(static_cast<Kind>(kind), QColor::fromRgba(rgba), width);
    object->m_points = points;
    object->m_scale = scale;
    return object;
}
