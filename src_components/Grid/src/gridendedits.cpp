// See gridendedits.h.
#include "gridendedits.h"

#include "gridctrl.h"
#include "gridmodel.h"
#include "gridview.h"

#include "waitgate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

GridEndEdits::GridEndEdits(CGridCtrl *grid, GridModel *model) : m_grid(grid), m_model(model) {}

void GridEndEdits::Queue(int row, int col)
{
    const CGridCell *cell = m_model->cell(row, col);
    if (!cell)
        return;
    if (m_pending.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    m_pending.push_back({QPersistentModelIndex(m_model->index(row, col)), cell->GetText(), cell->GetName()});
    // The grid gone, its queued call goes with it; a save waiting, the
    // notice waits for its end.
    QMetaObject::invokeMethod(
        m_grid,
        [grid = QPointer<CGridCtrl>(m_grid)] {
            CWaitGate::Defer([grid] {
                if (grid)
                    grid->m_endEdits->SendQueued();
            });
        },
        Qt::QueuedConnection);
}

void GridEndEdits::EditAfterQueued(const QModelIndex &index)
{
    QMetaObject::invokeMethod(
        m_grid,
        [grid = QPointer<CGridCtrl>(m_grid), at = QPersistentModelIndex(index)] {
            CWaitGate::Defer([grid, at] {
                if (grid)
                    grid->m_endEdits->SendQueued();
                if (!grid || !at.isValid() || !grid->IsEditable())
                    return;
                QAbstractItemView *view = grid->m_views[CGridCtrl::Main];
                if (view->currentIndex() == at)
                    view->edit(at);
            });
        },
        Qt::QueuedConnection);
}

void GridEndEdits::SendQueued()
{
    if (CWaitGate::Waiting())
        return;
    // A handler may end the edits again, refill or delete rows, or close
    // the window with the grid.
    const QPointer<CGridCtrl> alive(m_grid);
    while (alive && !m_pending.empty()) {
        const Pending edit = m_pending.front();
        m_pending.pop_front();
        if (StillAsTyped(edit))
            m_grid->Send(GVN_ENDLABELEDIT, edit.at.row(), edit.at.column());
    }
    if (alive && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// A click or key that came before the queued call (a save clicked right
// after typing) finds the edit told; the window it went to may have gone.
bool GridEndEdits::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    if (m_pending.empty() || CWaitGate::Waiting())
        return false;
    const QPointer<QObject> target(watched);
    SendQueued();
    return !target;
}

bool GridEndEdits::StillAsTyped(const Pending &edit) const
{
    if (!edit.at.isValid())
        return false;
    const CGridCell *cell = m_model->cell(edit.at.row(), edit.at.column());
    return cell && cell->GetText() == edit.text && cell->GetName() == edit.name;
}
