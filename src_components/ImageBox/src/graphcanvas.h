// The drawing surface inside the image window: paints the picture and its
// annotations at the window's zoom and turns mouse strokes into objects.
#pragma once

#include <QWidget>

class CGraphObject;
class CGraphWnd;

class GraphCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit GraphCanvas(CGraphWnd *window);

    void UpdateSize();
    CGraphObject *Selected() const { return m_selected; }
    void ForgetSelection() { m_selected = nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF ToImage(const QPointF &pos) const;

    CGraphWnd *m_window;
    CGraphObject *m_drawing = nullptr;
    CGraphObject *m_selected = nullptr;
    QPointF m_last;
    bool m_moving = false;
};
