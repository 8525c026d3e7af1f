// The grid's end-of-edit notices (-106). Their handlers store the cell and
// wait for the server in an event loop of their own; sent from inside Qt's
// commit of the editor, that loop would close and free the editor under the
// commit. So a notice is queued when the cell takes the editor's value and
// sent from the event loop once the editor has closed (at the latest before
// the next click or key, so that a save clicked at once sees it handled),
// never inside a save's wait, and only while the row is still there and the
// cell still holds what was typed: a row deleted or refilled meanwhile takes
// no store.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <deque>

class CGridCtrl;
class GridModel;

class GridEndEdits : public QObject
{
    Q_OBJECT
public:
    GridEndEdits(CGridCtrl *grid, GridModel *model);

    // The cell's edit is over: its notice goes out from the event loop.
    void Queue(int row, int col);
    // Sends the queued notices now, in order (an explicit end of editing);
    // inside a save's wait they stay queued for after it.
    void SendQueued();
    bool AnyQueued() const { return !m_pending.empty(); }
    // The next cell's edit asked for while the one before is not told yet
    // (Tab): it opens after that notice, where the view's current cell
    // still is the one asked for, so a window hears the end of one edit
    // before the beginning of the next.
    void EditAfterQueued(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Pending {
        QPersistentModelIndex at;
        QString text;
        QString name;
    };

    bool StillAsTyped(const Pending &edit) const;

    CGridCtrl *m_grid;
    GridModel *m_model;
    std::deque<Pending> m_pending;
};
