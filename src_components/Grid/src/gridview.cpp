// Input handling of a grid view. Notice order on a press: the cell's own
// press (a check box toggles), selection changing (-100), the selection
// moves, selection changed (-101); the click (-2) follows on release.
#include "gridview.h"

#include "gridctrl.h"
#include "gridmodel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {
// Pixels on either side of a border that still count as on it, so the grip is seven pixels wide.
constexpr int kGrip = 3;
}

GridView::GridView(CGridCtrl *grid, int role, QWidget *parent)
    : QTableView(parent), m_grid(grid), m_role(role)
{
    setFrameShape(QFrame::NoFrame);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Without this the style's minimum would keep narrow sections from taking the size the grid
    // gives them.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    // One grid is shown by several views, told apart by role. Only the main one scrolls by itself
    // during a drag and takes the focus.
    setAutoScroll(role == CGridCtrl::Main);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Moves without a button held have to arrive too, as mouseMoveEvent sets the resize cursor
    // from them.
    viewport()->setMouseTracking(true);
    if (role != CGridCtrl::Main)
        setFocusPolicy(Qt::NoFocus);
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The views' own scroll bars are off; the grid's bars follow the main view's geometry.
    if (m_role == CGridCtrl::Main)
        m_grid->SyncScrollBars();
}

bool GridView::DragAllowed(Qt::Orientation orientation, const QPoint &pos) const
{
    if (m_grid->GetBorderDragEverywhere())
        return true;
    // Lists: column borders in the fixed rows, row borders in the fixed columns.
    const QModelIndex index = indexAt(pos);
    if (orientation == Qt::Horizontal)
        return m_role == CGridCtrl::Top || m_role == CGridCtrl::Corner
               || (index.isValid() && index.row() < m_grid->GetFixedRowCount());
    return m_role == CGridCtrl::Left || m_role == CGridCtrl::Corner
           || (index.isValid() && index.column() < m_grid->GetFixedColumnCount());
}

// The section whose trailing border lies under pos, or -1.
int GridView::BorderAt(const QPoint &pos, Qt::Orientation &orientation) const
{
    const auto near = [](int value, int border) { return qAbs(value - border) <= kGrip; };
    const int col = columnAt(pos.x());
    if (col >= 0) {
        const int left = columnViewportPosition(col);
        const int right = left + columnWidth(col);
        // A border can be gripped from both sides. For a column from 100 to 180, x 178 gives that
        // column and x 102 the nearest shown column before it. The right border is tested first,
        // so a column only a few pixels wide can still be gripped and widened.
        int found = -1;
        if (near(pos.x(), right))
            found = col;
        else if (near(pos.x(), left))
            for (int c = col - 1; c >= 0 && found < 0; --c)
                if (!isColumnHidden(c))
                    found = c;
        // Where two borders cross, the column wins. If dragging columns is not allowed at this
        // spot, the search goes on with the rows.
        if (found >= 0 && DragAllowed(Qt::Horizontal, pos)) {
            orientation = Qt::Horizontal;
            return found;
        }
    }
    const int row = rowAt(pos.y());
    if (row >= 0) {
        const int top = rowViewportPosition(row);
        const int bottom = top + rowHeight(row);
        int found = -1;
        if (near(pos.y(), bottom))
            found = row;
        else if (near(pos.y(), top))
            for (int r = row - 1; r >= 0 && found < 0; --r)
                if (!isRowHidden(r))
                    found = r;
        if (found >= 0 && DragAllowed(Qt::Vertical, pos)) {
            orientation = Qt::Vertical;
            return found;
        }
    }
    return -1;
}

void GridView::StartDrag(int index, Qt::Orientation orientation, const QPoint &pos)
{
    m_drag.active = true;
    m_drag.orientation = orientation;
    m_drag.index = index;
    m_drag.start = orientation == Qt::Horizontal ? pos.x() : pos.y();
    // ContinueDrag works from this size and the start position, and EndDrag compares with it.
    m_drag.startSize = orientation == Qt::Horizontal ? m_grid->ColumnPixels(index)
                                                     : m_grid->RowPixels(index);
    m_drag.moved = false;
}

void GridView::SendDrag(int code)
{
    // Position of the dragged border from the grid's edge, in the grid's
    // units; rows count downwards as negative values in metric mode.
    int edge = 0;
    // The sum runs from column 0, fixed columns included, up to the dragged one: widths of 50 and
    // 80 put the border of column 1 at 130 pixels before conversion. The notice for a column has
    // row -1 and an x, the one for a row has column -1 and a y.
    if (m_drag.orientation == Qt::Horizontal) {
        for (int c = 0; c <= m_drag.index; ++c)
            edge += m_grid->ColumnPixels(c);
        m_grid->Send(code, -1, m_drag.index, m_grid->FromPixels(edge, Qt::Horizontal), 0);
        return;
    }
    for (int r = 0; r <= m_drag.index; ++r)
        edge += m_grid->RowPixels(r);
    int y = m_grid->FromPixels(edge, Qt::Vertical);
    if (m_grid->GetMapMode() == MM_LOMETRIC)
        y = -y;
    m_grid->Send(code, m_drag.index, -1, 0, y);
}

void GridView::ContinueDrag(const QPoint &pos)
{
    const int now = m_drag.orientation == Qt::Horizontal ? pos.x() : pos.y();
    // Measured from the start of the drag rather than the last move, so steps do not add up
    // errors. A column of 80 gripped at x 200 becomes 30 at x 150; at x 100 it would be -20 and is
    // held at 1, so a drag cannot bring a section down to zero.
    const int size = qMax(1, m_drag.startSize + now - m_drag.start);
    // The model gets the size first, because the calls after it are given only the index.
    if (m_drag.orientation == Qt::Horizontal)
        m_grid->m_model->setColWidth(m_drag.index, size);
    else
        m_grid->m_model->setRowHeight(m_drag.index, size);
    if (m_drag.orientation == Qt::Horizontal)
        m_grid->ApplyColumnSize(m_drag.index);
    else
        m_grid->ApplyRowSize(m_drag.index);
    m_drag.moved = true;
    SendDrag(GVN_BORDERDRAGGING);
}

void GridView::EndDrag()
{
    const int size = m_drag.orientation == Qt::Horizontal ? m_grid->ColumnPixels(m_drag.index)
                                                          : m_grid->RowPixels(m_drag.index);
    // A press on a border without a move, or a drag that returns to the starting size, is no
    // change: the grid is not marked as changed and the other notice code goes out.
    const bool changed = m_drag.moved && size != m_drag.startSize;
    if (changed)
        m_grid->SetGridChanged(true);
    SendDrag(changed ? GVN_BORDERDRAGEND : GVN_BORDERDRAGOTHER);
    // Cleared last, as SendDrag still reads the index and the orientation.
    m_drag = Drag();
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    Qt::Orientation orientation;
    if (event->button() == Qt::LeftButton) {
        // Borders come before cells: a press within the grip starts a drag and neither selects nor
        // clicks the cell under it.
        const int border = BorderAt(pos, orientation);
        if (border >= 0) {
            StartDrag(border, orientation, pos);
            return;
        }
    }
    const QModelIndex index = indexAt(pos);
    // Kept until the release, which needs it to tell a click from a press that ended on another
    // cell.
    m_pressed = index;
    if (!index.isValid()) {
        QTableView::mousePressEvent(event);
        return;
    }
    const int row = index.row();
    const int col = index.column();
    // Fixed cells are reported to the grid only. The base class does not see the press, so it
    // neither moves the selection nor opens an editor.
    if (m_grid->m_model->isFixed(row, col)) {
        if (event->button() == Qt::LeftButton)
            m_grid->OnCellPressed(row, col, true);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (CGridCell *cell = m_grid->m_model->cell(row, col)) {
            if (cell->OnClickDown(visualRect(index), pos))
                m_grid->SetGridChanged(true);
        }
    }
    // The base call between the two notices moves the selection, so a handler of the first still
    // finds the old one. Both go out for any button, even if the cell is already current.
    // currentChanged sends none of its own here, because it does so only during a key press.
    m_grid->Send(GVN_SELCHANGING, row, col);
    QTableView::mousePressEvent(event);
    m_grid->Send(GVN_SELCHANGED, row, col);
}

void GridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag.active) {
        ContinueDrag(pos);
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        Qt::Orientation orientation;
        if (BorderAt(pos, orientation) >= 0)
            viewport()->setCursor(orientation == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        QTableView::mouseMoveEvent(event);
        return;
    }
    // The base class never saw the press on a fixed cell; passing it the moves could start a
    // selection in the middle of a drag.
    if (m_pressed.isValid() && m_grid->m_model->isFixed(m_pressed.row(), m_pressed.column()))
        return;
    QTableView::mouseMoveEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.active) {
        EndDrag();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool onFixed = m_pressed.isValid()
                         && m_grid->m_model->isFixed(m_pressed.row(), m_pressed.column());
    // A release goes to the base class only if the press did.
    if (!onFixed)
        QTableView::mouseReleaseEvent(event);
    // A click needs press and release on the same cell; sliding off it before letting go sends
    // nothing.
    if (index.isValid() && index == m_pressed) {
        if (event->button() == Qt::LeftButton)
            m_grid->Send(NM_CLICK, index.row(), index.column());
        else if (event->button() == Qt::RightButton)
            m_grid->Send(NM_RCLICK, index.row(), index.column());
    }
    m_pressed = QPersistentModelIndex();
}

void GridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    // A handler of the double click may close the window and delete this view. The guarded pointer
    // then turns null, and no member is touched after the notice.
    QPointer<GridView> alive(this);
    m_grid->Send(NM_DBLCLK, index.row(), index.column());
    if (alive && !m_grid->m_model->isFixed(index.row(), index.column()))
        QTableView::mouseDoubleClickEvent(event);
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    // While an editor is open, Delete belongs to the text in it, not to the selected cells.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState
        && m_grid->IsEditable()) {
        m_grid->DeleteSelectedTexts();
        return;
    }
    // The base call runs moveCursor and currentChanged. The flag tells them that a key is the
    // cause, so they send the selection notices that mousePressEvent sends itself for the mouse.
    m_inKey = true;
    QTableView::keyPressEvent(event);
    m_inKey = false;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    // The base class has only worked out the target here and not yet moved, so this notice comes
    // before the change. At the grid's edge the target equals the current cell and nothing is
    // sent.
    if (m_inKey && next.isValid() && next != currentIndex())
        m_grid->Send(GVN_SELCHANGING, next.row(), next.column());
    return next;
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Second half of the pair for keys. Changes made by the mouse or by code reach this point too,
    // but without the flag they send nothing.
    if (m_inKey && current.isValid())
        m_grid->Send(GVN_SELCHANGED, current.row(), current.column());
}
