// One of the grid's four table views (fixed corner, fixed rows, fixed
// columns, scrolling cells). It turns mouse and keyboard input into the
// grid's notices, check-box presses, header sorting and border drags.
#pragma once

#include <QTableView>

class CGridCtrl;

class GridView : public QTableView
{
    Q_OBJECT
public:
    GridView(CGridCtrl *grid, int role, QWidget *parent);
    int role() const { return m_role; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;

private:
    struct Drag {
        bool active = false;
        Qt::Orientation orientation = Qt::Horizontal;
        int index = -1;
        int start = 0;
        int startSize = 0;
        bool moved = false;
    };

    bool DragAllowed(Qt::Orientation orientation, const QPoint &pos) const;
    int BorderAt(const QPoint &pos, Qt::Orientation &orientation) const;
    void StartDrag(int index, Qt::Orientation orientation, const QPoint &pos);
    void ContinueDrag(const QPoint &pos);
    void EndDrag();
    void SendDrag(int code);

    CGridCtrl *m_grid;
    int m_role;
    Drag m_drag;
    QPersistentModelIndex m_pressed;
    bool m_inKey = false;
};
