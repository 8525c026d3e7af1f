// One row of page tabs of a bar (the menu bar's groups or panes, the left
// bar's pages): each tab may hold a module window, shown only while its tab
// is active.
#pragma once

#include "bus.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

struct BarPage {
    uint8_t number = 0;
    QString caption;
    QPointer<QWidget> window;     // not owned
    QRect rect;                   // of its tab; empty when not shown
    QPixmap icon;
    std::unique_ptr<QPixmap> ownedIcon;   // pane pictures go with the pane
    bool active = false;
    bool hover = false;
    bool permanent = false;       // the host's groups survive logout

    // Caption, window and active flag of the item; the window becomes a
    // child of the bar, shown only when the page is active.
    static BarPage FromPageItem(const PAGE_ITEM &item, QWidget *bar);

    // By caption when one is given, or by window when one is given.
    bool matches(const QString *byCaption, const QWidget *byWindow) const;
    void show(bool shown) const;
};

class CBarPages {
public:
    std::vector<BarPage> &pages() { return m_pages; }
    const std::vector<BarPage> &pages() const { return m_pages; }

    // An active page makes every other page inactive.
    BarPage &Append(BarPage page);
    BarPage *FindActive(const QString *caption, const QWidget *window);
    BarPage *Find(const QString *caption, const QWidget *window);
    // The page becomes active; the first other active page steps back.
    void BringToFront(BarPage &page);
    // The page becomes the only active one (a click on its tab).
    void ActivateOnly(BarPage &page);
    // Marks the tab under pos as hovered; true when there is one.
    bool UpdateHover(const QPoint &pos);
    BarPage *Hovered();
    // Where the shown tab captioned label is; empty when none.
    QRect ShownRect(const QString &label) const;
    // Hides the window of every page that goes.
    void RemoveAll();

private:
    std::vector<BarPage> m_pages;   // insertion order
};
