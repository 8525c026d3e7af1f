// The tooth chart: layout, quadrant strings, dentition, mouse and keys.
#include "moravine.h"

#include "toothcell.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kEdge = 2;              // the sunken client edge
constexpr int kPrimaryCurrent = 4;    // tooth A4, where the primary dentition puts the current position
// A letter's place here is its quadrant number, used by PositionOf and SetQuadrantStrings: A holds
// positions 0 to 7, B 8 to 15, C 16 to 23, D 24 to 31.
constexpr const char *kQuadrants = "ABCD";

// Teeth 6 to 8 of every quadrant: absent in the primary dentition.
bool IsMolarPosition(int index)
{
    // Positions 0 to 2 are A8 to A6, 13 to 15 are B6 to B8, 16 to 18 are C8 to C6, and 29 to 31
    // are D6 to D8.
    return index <= 2 || (index >= 13 && index <= 18) || index >= 29;
}

// Digits fall towards the middle in A and C and rise away from it in B and D: position 3 gives 5,
// 10 gives 3, 20 gives 4, 31 gives 8. It is the inverse of PositionOf.
int ToothDigitOf(int index)
{
    return index < 8 ? 8 - index : index < 16 ? index - 7 : index < 24 ? 24 - index : index - 23;
}

} // namespace

CMoravine::CMoravine(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(Width, Height);
    setFocusPolicy(Qt::StrongFocus);
    // All cells must exist before LayOut, which goes through the whole array.
    for (int i = 0; i < PositionCount; ++i)
        m_cells[size_t(i)] = new CToothCell(i, this);
    LayOut();
}

CMoravine::~CMoravine() = default;

bool CMoravine::Create(int x, int y, QWidget *parent, int id)
{
    // Comes before the move, whose coordinates are relative to the parent. Changing the parent
    // also hides a widget, hence the show() below.
    setParent(parent);
    move(x, y);
    m_id = id;
    LayOut();
    show();
    return true;
}

QRect CMoravine::ClientRect() const
{
    return rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
}

// Upper row for positions below 16, lower row for the rest, with two pixels free at each side of a
// column. QRect's corner points are inclusive, hence the extra -1: with cells 20 wide, column 1
// runs from 22 to 37, which is 16 pixels.
QRect CMoravine::CellRect(int index) const
{
    const QRect client = ClientRect();
    const int cellWidth = client.width() / 16, halfHeight = client.height() / 2;
    const int column = index % 16;
    const int top = index < 16 ? 2 : halfHeight + 6;
    const int bottom = index < 16 ? halfHeight - 2 : 2 * halfHeight - 2;
    return QRect(QPoint(column * cellWidth + 2, top), QPoint((column + 1) * cellWidth - 2 - 1, bottom - 1))
        .translated(client.topLeft());
}

// Besides placing the cells, it puts the current position back to 0 and the whole chart to
// permanent teeth; marks are not touched.
void CMoravine::LayOut()
{
    for (CToothCell *cell : m_cells)
        cell->setGeometry(CellRect(cell->Index()));
    for (CToothCell *cell : m_cells)
        cell->SetSelected(false);
    m_current = 0;
    m_cells[0]->SetSelected(true);
    SetAdult(1);
}

int CMoravine::PositionOf(const QString &quadrant, int tooth)
{
    const int q = quadrant.size() == 1 ? int(QLatin1String(kQuadrants).indexOf(quadrant.at(0))) : -1;
    if (q < 0 || tooth < 1 || tooth > 8)
        return -1;
    // A and C count down from their base and B and D count up: A1 is 8 - 1 = 7, B1 is 7 + 1 = 8,
    // C8 is 24 - 8 = 16, D8 is 23 + 8 = 31.
    static constexpr int base[] = {8, 7, 24, 23};
    return q % 2 == 0 ? base[q] - tooth : base[q] + tooth;
}

int CMoravine::GetDirty(int index) const
{
    return IsValid(index) ? m_cells[size_t(index)]->Mark() : 0;
}

void CMoravine::SetMark(int index, int mark)
{
    if (IsValid(index))
        m_cells[size_t(index)]->SetMark(mark);
}

void CMoravine::SetDirty(int index, int mark)
{
    SetMark(index, mark);
}

void CMoravine::SetDirty(const QString &tooth, const QString &quadrant, int mark)
{
    // Text that is no number becomes tooth 0, for which PositionOf returns -1.
    SetMark(PositionOf(quadrant, tooth.toInt()), mark);
}

// Calls the given setter for each digit 1 to 8 and skips other characters, so "6,7" sets teeth 6
// and 7.
void CMoravine::SetQuadrantStrings(const QString (&quadrants)[4], int value, void (CMoravine::*set)(int, int))
{
    for (int q = 0; q < 4; ++q) {
        for (const QChar c : quadrants[q]) {
            if (c >= u'1' && c <= u'8')
                (this->*set)(PositionOf(QString(QLatin1Char(kQuadrants[q])), c.digitValue()), value);
        }
    }
}

void CMoravine::SetDirty(const QString &a, const QString &b, const QString &c, const QString &d)
{
    // The strings replace the marks: a tooth they do not name ends up unmarked.
    for (CToothCell *cell : m_cells)
        cell->SetMark(0);
    SetQuadrantStrings({a, b, c, d}, 1, &CMoravine::SetMark);
}

// Walks the positions in chart order, so A and C come out from high to low: teeth 1 and 3 give
// "31" in A but "13" in B.
void CMoravine::QuadrantStrings(QString &a, QString &b, QString &c, QString &d, bool (CMoravine::*take)(int) const) const
{
    QString *quadrants[] = {&a, &b, &c, &d};
    for (QString *q : quadrants)
        q->clear();
    for (int i = 0; i < PositionCount; ++i) {
        if ((this->*take)(i))
            quadrants[i / 8]->append(QChar(u'0' + ToothDigitOf(i)));
    }
}

void CMoravine::GetDirty(QString &a, QString &b, QString &c, QString &d) const
{
    QuadrantStrings(a, b, c, d, &CMoravine::IsMarked);
}

int CMoravine::GetAdult(int index) const
{
    return IsValid(index) ? m_cells[size_t(index)]->Permanent() : 0;
}

void CMoravine::SetPermanent(int index, int permanent)
{
    if (IsValid(index))
        m_cells[size_t(index)]->SetPermanent(permanent);
}

// Switches the whole chart: teeth 6 to 8 are shown only with permanent teeth, and every cell takes
// the new dentition.
void CMoravine::SetAdult(int permanent)
{
    for (int i = 0; i < PositionCount; ++i) {
        if (IsMolarPosition(i))
            m_cells[size_t(i)]->SetShown(permanent != 0);
    }
    // The current position must not stay on a tooth just hidden: from B8 (15) it goes to A4 (4).
    // The parent is not notified, as the user did not move it.
    if (!permanent && IsMolarPosition(m_current))
        MoveCurrent(kPrimaryCurrent, false);
    for (CToothCell *cell : m_cells)
        cell->SetPermanent(permanent);
    update();
}

void CMoravine::SetAdult(int index, int permanent)
{
    SetPermanent(index, permanent);
}

void CMoravine::SetAdult(const QString &tooth, const QString &quadrant, int permanent)
{
    SetPermanent(PositionOf(quadrant, tooth.toInt()), permanent);
}

void CMoravine::SetAdult(const QString &a, const QString &b, const QString &c, const QString &d, int permanent)
{
    // Teeth not named get the opposite dentition: with permanent 0 and "54" for A, A5 and A4
    // become primary and all others permanent. Which teeth are shown does not change.
    for (CToothCell *cell : m_cells)
        cell->SetPermanent(permanent ? 0 : 1);
    SetQuadrantStrings({a, b, c, d}, permanent, &CMoravine::SetPermanent);
}

void CMoravine::GetNoAdult(QString &a, QString &b, QString &c, QString &d) const
{
    QuadrantStrings(a, b, c, d, &CMoravine::IsPrimary);
}

void CMoravine::SetExist(int index, int shown)
{
    if (IsValid(index))
        m_cells[size_t(index)]->SetShown(shown != 0);
}

// What a and b hold depends on the code: the old and new position for CurrentMoved, the new mark
// and the position for MarkToggled.
bool CMoravine::SendMessageToParent(int a, int b, int code)
{
    if (!parentWidget())
        return false;
    emit moravineNotify({this, m_id, code, a, b, m_cells[size_t(m_current)]->Fdi()});
    return true;
}

// The index is not checked here, so callers must pass a valid position. m_current changes before
// the notice goes out, so the notice carries the tooth moved to.
void CMoravine::MoveCurrent(int index, bool notify)
{
    const int old = m_current;
    m_cells[size_t(old)]->SetSelected(false);
    m_cells[size_t(index)]->SetSelected(true);
    m_current = index;
    if (notify)
        SendMessageToParent(old, index, CurrentMoved);
}

void CMoravine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    // Sunken client edge, then the white chart with its cross.
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(0, 0, width() - 2, 0);
    painter.drawLine(0, 0, 0, height() - 2);
    painter.setPen(colours.color(QPalette::Shadow));
    painter.drawLine(1, 1, width() - 3, 1);
    painter.drawLine(1, 1, 1, height() - 3);
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.setPen(colours.color(QPalette::Midlight));
    painter.drawLine(1, height() - 2, width() - 2, height() - 2);
    painter.drawLine(width() - 2, 1, width() - 2, height() - 2);

    const QRect client = ClientRect();
    // Filled before the cross is drawn, or it would cover the lines.
    painter.fillRect(client, Qt::white);
    painter.setPen(QPen(colours.color(QPalette::Dark), 1));
    const int middleY = client.top() + client.height() / 2;
    const int middleX = client.left() + client.width() / 2 - 2;
    painter.drawLine(client.left(), middleY, client.right(), middleY);
    painter.drawLine(middleX, client.top(), middleX, client.bottom());
}

void CMoravine::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        for (CToothCell *cell : m_cells) {
            // Hidden teeth cannot be picked, and a click between cells leaves the current position
            // alone.
            if (cell->Shown() && cell->geometry().contains(point)) {
                if (cell->Index() != m_current)
                    MoveCurrent(cell->Index(), true);
                break;
            }
        }
    }
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CMoravine::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // No search by point is needed: the first press of the double click has already made the tooth
    // under the pointer current.
    CToothCell *cell = m_cells[size_t(m_current)];
    cell->SetMark(cell->Mark() ? 0 : 1);
    SendMessageToParent(cell->Mark(), m_current, MarkToggled);
}

// Returns the starting position when no shown tooth lies that way, which keyPressEvent takes as no
// move.
int CMoravine::NextShown(int from, int step) const
{
    for (int i = from + step; IsValid(i); i += step) {
        if (m_cells[size_t(i)]->Shown())
            return i;
    }
    return from;
}

void CMoravine::keyPressEvent(QKeyEvent *event)
{
    int next = m_current;
    switch (event->key()) {
    case Qt::Key_Right:
        // Runs on from the upper row into the lower: in the primary dentition Right from B5 (12)
        // skips the hidden 13 to 18 and lands on C5 (19).
        next = NextShown(m_current, 1);
        break;
    case Qt::Key_Left:
        next = NextShown(m_current, -1);
        break;
    case Qt::Key_Down:
        // The tooth below is 16 positions on, so A4 (4) leads to C4 (20); if that one is hidden,
        // the position stays.
        if (m_current < 16 && m_cells[size_t(m_current + 16)]->Shown())
            next = m_current + 16;
        break;
    case Qt::Key_Up:
        if (m_current >= 16 && m_cells[size_t(m_current - 16)]->Shown())
            next = m_current - 16;
        break;
    default:
        event->ignore(); // left to the dialog
        return;
    }
    if (next != m_current)
        MoveCurrent(next, true);
}
