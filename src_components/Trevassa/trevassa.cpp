// The FDI tooth picker: tokens, the cell under the pointer, mouse and
// painting.
#include "trevassa.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBorder = 1;
constexpr int kDefaultFontSize = 110;
const char *const kFontFace = "Arial";

} // namespace

CTrevassa::CTrevassa(QWidget *parent)
    : QWidget(parent)
    , m_font(QString::fromLatin1(kFontFace))
{
    // Without tracking, Qt sends move events only while a button is held, and the tooth under an
    // idle pointer would not light up.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_font.setPointSizeF(kDefaultFontSize / 10.0);
    const QFontMetrics metrics(m_font);
    // Tooth numbers run from 1 to 8 at most, so the width of one digit is enough for a cell.
    m_cell = QSize(metrics.horizontalAdvance(QLatin1Char('8')), metrics.height());
}

CTrevassa::~CTrevassa() = default;

// Sets up the picker for a form; a selection given earlier by SetPos is kept.
bool CTrevassa::Create(const QRect &rect, QWidget *parent, int id, int fontSize, bool permanent, bool single)
{
    setParent(parent);
    setGeometry(rect);
    m_id = id;
    m_permanent = permanent;
    m_single = single;
    m_font.setPointSizeF(fontSize / 10.0);
    const QFontMetrics metrics(m_font);
    m_cell = QSize(metrics.horizontalAdvance(QLatin1Char('8')), metrics.height());
    // setParent hides a widget, so it has to be shown again here.
    show();
    setFocus(Qt::OtherFocusReason);
    return true;
}

QSize CTrevassa::GetAutoSize() const
{
    // With cells of 10 by 20 pixels and permanent teeth this gives 2 * 8 * 10 + 2 + 7 = 169 by 2 +
    // 40 + 5 = 47.
    return QSize(2 * TeethPerQuadrant() * m_cell.width() + LeftMargin + 7, TopMargin + 2 * m_cell.height() + 5);
}

void CTrevassa::SetPos(const QString &tokens)
{
    // The string is taken unchecked. ConvertPos counts teeth as length / 3, so it must consist of
    // whole three-character tokens.
    m_selection = tokens;
    update();
}

QString CTrevassa::Token(int quadrant, int tooth) const
{
    // Primary teeth shift the quadrant by 4: quadrant 1, tooth 3 becomes "*53".
    return QStringLiteral("*%1%2").arg(m_permanent ? quadrant : quadrant + 4).arg(tooth);
}

bool CTrevassa::IsPicked(int quadrant, int tooth) const
{
    // The star opening each token keeps a match from straddling two of them: "*11*21" does not
    // contain "*12".
    return m_selection.contains(Token(quadrant, tooth));
}

// Toggles a tooth: "*11" plus quadrant 2, tooth 1 gives "*11*21", and picking quadrant 1, tooth 1
// again leaves "*21". With m_single a new tooth replaces the old one. Repainting is left to the
// caller.
bool CTrevassa::ConvertPos(int quadrant, int tooth)
{
    // Also turns away the -1 and -1 that GetColRow gives outside the chart.
    if (quadrant < 1 || quadrant > 4 || tooth < 1 || tooth > TeethPerQuadrant())
        return false;
    const QString token = Token(quadrant, tooth);
    const qsizetype at = m_selection.indexOf(token);
    if (at < 0)
        m_selection = m_single ? token : m_selection + token;
    else if (m_single)
        m_selection.clear();
    else
        m_selection.remove(at, token.size());
    // Sent after m_selection has changed, so a directly connected slot already reads the new
    // tokens from GetPos.
    SendMessageToParent(SelectionChanged, unsigned(m_selection.size() / 3));
    return true;
}

// The outputs come as tooth, then quadrant, the reverse of ConvertPos.
void CTrevassa::GetColRow(const QPoint &point, int &tooth, int &quadrant) const
{
    tooth = quadrant = -1;
    const int x = point.x() - LeftMargin, y = point.y() - TopMargin;
    const int width = m_cell.width(), height = m_cell.height(), teeth = TeethPerQuadrant();
    const int half = width * teeth;
    if (x < 0 || y < 0 || x > 2 * half + 2 || y > 2 * height || width <= 0)
        return;
    // By the cells as they are drawn: the right half starts 2 pixels after
    // the midline, and the 2 pixels between belong to its first tooth.
    if (x < half) {
        quadrant = y < height ? 1 : 4;
        // Teeth count down towards the midline: with 8 teeth 10 pixels wide, x = 25 gives 8 - 2 =
        // 6.
        tooth = teeth - x / width;
    } else {
        quadrant = y < height ? 2 : 3;
        tooth = std::max(x - half - 2, 0) / width + 1;
    }
}

bool CTrevassa::SendMessageToParent(int code, unsigned value)
{
    // A picker without a parent emits nothing, whatever is connected to the signal.
    if (!parentWidget())
        return false;
    emit trevassaNotify({this, m_id, code, value});
    return true;
}

QRect CTrevassa::ClientRect() const
{
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

QPoint CTrevassa::ToClient(const QPointF &point) const
{
    return point.toPoint() - ClientRect().topLeft();
}

// The drawing counterpart of GetColRow; change both together. With 8 teeth 10 pixels wide, tooth 1
// of quadrant 1 starts at x = 72 and tooth 1 of quadrant 2 at x = 84.
QRect CTrevassa::CellRect(int quadrant, int tooth) const
{
    const int width = m_cell.width(), teeth = TeethPerQuadrant();
    const int y = quadrant <= 2 ? TopMargin : TopMargin + m_cell.height();
    const bool right = quadrant == 2 || quadrant == 3;
    const int x = right ? LeftMargin + width * teeth + 2 + (tooth - 1) * width : LeftMargin + (teeth - tooth) * width;
    return QRect(QPoint(x, y), m_cell);
}

void CTrevassa::mouseMoveEvent(QMouseEvent *event)
{
    int tooth = -1, quadrant = -1;
    GetColRow(ToClient(event->position()), tooth, quadrant);
    // Acting on a change of cell alone makes a drag toggle a tooth once on entering it, not at
    // every move within it.
    if (quadrant != m_hoverQuadrant || tooth != m_hoverTooth) {
        if (event->buttons() & Qt::LeftButton)
            ConvertPos(quadrant, tooth);
        m_hoverQuadrant = quadrant;
        m_hoverTooth = tooth;
        setFocus(Qt::MouseFocusReason);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CTrevassa::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A press where no move was seen yet (the window appeared under the
        // pointer) still picks the tooth under it.
        GetColRow(ToClient(event->position()), m_hoverTooth, m_hoverQuadrant);
        if (ConvertPos(m_hoverQuadrant, m_hoverTooth))
            update();
    }
    QWidget::mousePressEvent(event);
}

void CTrevassa::leaveEvent(QEvent *event)
{
    // Forgetting the cell makes a return to the same tooth count as a change, so it lights up
    // again.
    m_hoverQuadrant = m_hoverTooth = -1;
    update();
    QWidget::leaveEvent(event);
}

void CTrevassa::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, hence the
    // -1.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect client = ClientRect();
    painter.fillRect(client, Qt::white);
    painter.translate(client.topLeft());
    painter.setFont(m_font);
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        for (int tooth = 1; tooth <= TeethPerQuadrant(); ++tooth)
            PaintCell(painter, quadrant, tooth);
    }
    const int half = m_cell.width() * TeethPerQuadrant();
    painter.setPen(QPen(Qt::black, 1));
    // The midline falls in the gap between the halves. Both lines come after the cells, so a
    // highlight cannot paint over them.
    painter.drawLine(LeftMargin + half, TopMargin, LeftMargin + half, TopMargin + 2 * m_cell.height());
    painter.drawLine(LeftMargin, TopMargin + m_cell.height(), LeftMargin + 2 * half + 2, TopMargin + m_cell.height());
}

void CTrevassa::PaintCell(QPainter &painter, int quadrant, int tooth)
{
    const QRect cell = CellRect(quadrant, tooth);
    const bool picked = IsPicked(quadrant, tooth);
    // fromRgb ignores the alpha byte, which the colour constants leave at 0, and gives an opaque
    // colour.
    QColor text = picked ? QColor(Qt::black) : QColor::fromRgb(UnpickedColour);
    if (quadrant == m_hoverQuadrant && tooth == m_hoverTooth) {
        painter.fillRect(cell, palette().color(QPalette::Highlight));
        text = picked ? QColor::fromRgb(PickedHoverColour) : palette().color(QPalette::HighlightedText);
    }
    painter.setPen(text);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QString::number(tooth));
}
