// Painting and input of the search edit's result list.
#include "searchlist.h"

#include "pindlow.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

const char *const kListFontFace = "宋体";
constexpr int kListFontPixels = 13;
constexpr int kCounterRightInset = 10;

// A Windows-style 3-D frame: top and left in one colour, bottom and right
// in the other.
void DrawFrame(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    // The first two strips stop one pixel short, so the top right and bottom left corners take the
    // second colour.
    painter.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
    painter.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
    painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}

} // namespace

CSearchList::CSearchList(CPindlow *owner)
    : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint)
    , m_owner(owner)
{
    // Without tracking, moves arrive only while a button is held and the highlight could not
    // follow the pointer. The input method attribute is what lets inputMethodEvent receive
    // composed text.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
}

// Both indices count into m_entries, so they are reset along with the swap; one kept from a longer
// list could lie past the end of the new one.
void CSearchList::SetEntries(RecordMatches &entries)
{
    m_entries.swap(entries);
    m_current = m_entries.isEmpty() ? -1 : 0;
    m_first = 0;
    update();
}

// With no row highlighted the total stands in for the position: seven entries give "7/7", and
// "1/7" when the first is current.
QString CSearchList::CounterText() const
{
    const int position = m_current >= 0 ? m_current + 1 : int(m_entries.size());
    return QStringLiteral("%1/%2").arg(position).arg(m_entries.size());
}

// The list starts at the edit's left edge if the width fits, else it is shifted left: with a main
// window from 0 to 800, an edit at 600 and a list 300 wide, left is 499. Vertically the side with
// more room wins, above on a tie, whatever the list's height; one pixel stays free between edit
// and list.
QRect CSearchList::Placement(const QRect &edit, const QRect &mainWindow, const QSize &size)
{
    // Right and bottom edges counted as one past the last pixel.
    const int mainRight = mainWindow.x() + mainWindow.width();
    const int mainBottom = mainWindow.y() + mainWindow.height();
    const int editBottom = edit.y() + edit.height();
    const int left = mainRight - edit.x() > size.width() ? edit.x() : mainRight - 1 - size.width();
    const int top = mainBottom - editBottom > edit.y() - mainWindow.y() ? editBottom + 1 : edit.y() - 1 - size.height();
    return QRect(QPoint(left, top), size);
}

QList<CSearchList::Cell> CSearchList::RowCells(const QStringList &fields, const int *widths, int count, const QRect &row)
{
    QList<Cell> cells;
    int x = row.left() + 2;
    for (int k = 0; k < count && k < fields.size() && widths[k] != 0; ++k) {
        const int width = widths[k];
        if (width > 1 && !fields.at(k).isEmpty())
            cells.append({QRect(x, row.top(), width, row.height()), fields.at(k)});
        // Hidden and empty columns still advance x, so later cells keep their place: for widths
        // 60, 80, 1, 120 and a row starting at 0, the shown cells start at 2, 62 and 143.
        x += qMax(width, 0);
    }
    return cells;
}

void CSearchList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::ToolTipBase));
    DrawFrame(painter, rect(), colours.color(QPalette::Dark), colours.color(QPalette::Shadow));
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    DrawFrame(painter, inner, colours.color(QPalette::Midlight), colours.color(QPalette::Dark));
    if (m_entries.isEmpty())
        return;

    QFont font(QString::fromUtf8(kListFontFace));
    font.setPixelSize(kListFontPixels);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(colours.color(QPalette::ToolTipText));
    PaintRows(painter, inner);

    const int innerBottom = inner.y() + inner.height();
    const QRect counter(QPoint(inner.left(), innerBottom - RowHeight),
                        QPoint(inner.x() + inner.width() - kCounterRightInset - 1, innerBottom - 1));
    painter.drawText(counter, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, CounterText());
}

void CSearchList::PaintRows(QPainter &painter, const QRect &inner)
{
    const auto &widths = m_owner->Search().Widths();
    // Only the fields of the columns shown are made texts.
    const int columns = int(std::find(widths.begin(), widths.end(), 0) - widths.begin());
    // Only whole rows are painted, above the strip kept for the counter: at height 210 this is
    // 191, so ten rows fit (ending at 182) and an eleventh, ending at 200, does not.
    const int lastBottom = inner.y() + inner.height() - RowHeight;
    int top = FirstRowTop;
    for (int i = m_first; i < m_entries.size() && top + RowHeight <= lastBottom; ++i, top += RowHeight) {
        const QRect row(inner.left(), top, inner.width(), RowHeight);
        if (i == m_current) {
            painter.fillRect(row, QColor::fromRgb(CurrentRowColour));
            DrawFrame(painter, row, palette().color(QPalette::Midlight), palette().color(QPalette::Dark));
        }
        for (const Cell &cell : RowCells(m_entries.Fields(i, columns), widths.data(), columns, row)) {
            // The clip cuts a long text at its column's edge; without the restore, the next row's
            // fill would be confined to this cell.
            painter.save();
            painter.setClipRect(cell.rect);
            painter.drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cell.text);
            painter.restore();
        }
    }
}

void CSearchList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        MoveDown();
        return;
    case Qt::Key_Up:
        MoveUp();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ChooseCurrent();
        return;
    default:
        // Keys without text, such as Shift, are dropped. QWidget's handler is not called, so its
        // closing of a popup on the cancel key does not happen here.
        if (!event->text().isEmpty())
            m_owner->OnChar(event->text());
    }
}

void CSearchList::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty())
        m_owner->OnChar(event->commitString());
    event->accept();
}

void CSearchList::MoveDown()
{
    if (m_current + 1 >= m_entries.size())
        return;
    // mouseMoveEvent can leave no row highlighted; the first visible one is then taken, without
    // scrolling.
    if (m_current < 0) {
        m_current = m_first;
    } else {
        ++m_current;
        if (FirstRowTop + (m_current - m_first + 1) * RowHeight > height() - RowHeight)
            ++m_first;
    }
    update();
}

void CSearchList::MoveUp()
{
    if (m_current < 0)
        return;
    // On the top visible row the view scrolls along with the highlight, so m_current does not fall
    // below m_first.
    if (m_current == m_first) {
        if (m_first == 0)
            return;
        --m_first;
    }
    --m_current;
    update();
}

void CSearchList::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_entries.isEmpty() || !rect().contains(point) || point.y() >= height() - RowHeight)
        return;
    // Rounds towards zero, so the 2 pixels above the first row count as it.
    int index = m_first + (point.y() - FirstRowTop) / RowHeight;
    // With m_first 5 and y 40 the index is 5 + 38 / 18 = 7. Below the last entry nothing is
    // highlighted, and a click there chooses nothing.
    if (index >= m_entries.size())
        index = -1;
    if (index != m_current) {
        m_current = index;
        update();
    }
}

void CSearchList::mousePressEvent(QMouseEvent *event)
{
    // A popup also receives presses outside its rectangle, hence the test. The row chosen is the
    // highlighted one, not one worked out from the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChooseCurrent();
}

void CSearchList::ChooseCurrent()
{
    if (m_current < 0 || m_current >= m_entries.size())
        return;
    // The owner's handler may close the window that holds the edit.
    QPointer<CSearchList> self(this);
    // The text made by at() lives until the call returns, so it stays valid even if the handler
    // replaces m_entries.
    m_owner->Choose(m_entries.at(m_current));
    if (self)
        hide();
}

void CSearchList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_owner->setFocus(Qt::OtherFocusReason);
}
