// The one-row tab bar over the views: one tab per open view, the current
// tab with a close mark, and tick boxes on the tabs of views a module wants
// the user to pick from (PM_VIEW_LIST_CHECKED).
#pragma once

#include "bus.h"

#include <QWidget>

#include <vector>

class CViewBar : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QWidget *view = nullptr;      // not owned; the tab goes when the view goes
        QString title;
        bool active = false;
        QRect rect;                   // empty when it does not fit; narrowed when all do not
        bool closeHover = false;
        bool tickBox = false;
        bool ticked = false;
    };

    explicit CViewBar(QWidget *parent);

    void AddTab(QWidget *view, const QString &title, bool tickBox);
    // A tab is active exactly when its view is the given one.
    void SelectTab(QWidget *view);
    void ListCheckedViews(VIEW_LIST *list) const;
    void RemoveAll();
    // The view closed, whichever way: its tab goes too.
    void RemoveTab(QWidget *view);

    const std::vector<Tab> &tabs() const { return m_tabs; }
    // The width the tab needs to show its whole title.
    int naturalWidth(const Tab &tab) const;
    static QRect closeMarkOf(const QRect &tab);

    static constexpr int kHeight = 32;
    static constexpr int kTickZone = 23;

signals:
    void closeRequested(QWidget *view);
    void activateRequested(QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;   // a tab's tooltip is its whole title

private:
    void arrange();
    void paintTab(QPainter &p, const Tab &tab);

    std::vector<Tab> m_tabs;
};
