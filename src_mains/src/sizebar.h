// Base of the menu bar and the left bar: a bar docked along the top or the
// left edge of the main frame whose thickness the user changes by dragging
// the 4-pixel splitter along its inner edge.
#pragma once

#include <QPoint>
#include <QWidget>

class QPainter;
class QRubberBand;

class CSizeBar : public QWidget {
    Q_OBJECT
public:
    enum class Dock { Top, Left };

    CSizeBar(Dock dock, int thickness, QWidget *parent);
    // Windows that modules put into the bar stay their modules' own.
    ~CSizeBar() override;

    bool isHorizontal() const { return m_dock == Dock::Top; }
    int thickness() const { return m_thickness; }
    void setThickness(int thickness);
    QRect splitterRect() const;

    static constexpr int kSplitterSize = 4;
    static constexpr int kMinThickness = 6;

signals:
    // The bar was laid out at this thickness (height of the top bar, width
    // of the left bar); the main frame remembers and saves it.
    void laidOutAt(int thickness);

protected:
    // The bar's own mouse handling, after the splitter had its turn.
    virtual void barMouseMove(QMouseEvent *event) = 0;
    virtual void barMousePress(QMouseEvent *event) = 0;
    // Places the module windows after a size change.
    virtual void layoutWindows() = 0;

    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int along(const QPoint &p) const { return isHorizontal() ? p.y() : p.x(); }
    QPoint framePoint(QMouseEvent *event) const;
    QRect trackerRect(int shift) const;

    Dock m_dock;
    int m_thickness;
    bool m_onSplitter = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QRubberBand *m_tracker = nullptr;
};
