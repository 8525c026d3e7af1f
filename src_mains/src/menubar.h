// The group menu bar across the top of the main frame: a row of group tabs,
// under it the picture buttons of the current group, and at the right end a
// column of pane tabs whose windows fill a box beside the buttons. Modules
// fill it at login; a click on a button reaches the owning module as
// PM_HOST_COMMAND.
#pragma once

#include "barbutton.h"
#include "barpages.h"
#include "sizebar.h"

class CMenuBar : public CSizeBar {
    Q_OBJECT
public:
    using Button = BarButton;
    using Page = BarPage;
    enum Kind { KindGroup = 1, KindPane = 2 };

    CMenuBar(int height, QWidget *parent);

    // Kind 1 adds a group tab and returns its number, any other kind a pane (0).
    uint8_t AddPage(const PAGE_ITEM &item, int kind, bool permanent);
    // Brings the first group (by caption or window), else the first pane (by
    // window), to the front; false when nothing matches.
    bool ShowPage(const QString *caption, QWidget *window);
    void AddButton(const NAV_ITEM &item);
    // Logout: module groups, every button and every pane go.
    void RemovePluginItems();

    const std::vector<Page> &groups() const { return m_groups.pages(); }
    const std::vector<Page> &panes() const { return m_panes.pages(); }
    const std::vector<Button> &buttons() const { return m_buttons; }
    uint8_t currentGroup() const { return m_currentGroup; }
    // Where the label a user reads (a button's text or tooltip, a group or
    // pane tab's caption) is shown now, only its part inside the band for a
    // button cut off at the band's end; empty when it is not shown. Test
    // drivers outside the host find what to click through this.
    Q_INVOKABLE QRect ItemRect(const QString &label);
    // Where the picture tab of the pane holding window is; empty when no pane holds it.
    Q_INVOKABLE QRect PaneTabRect(QWidget *window);
    int scrollOffset() const { return m_scroll; }
    // Empty when the buttons do not run past the band; drivers click it as a user would.
    Q_INVOKABLE QRect scrollRightMark() const { return m_scrollRight; }
    QRect scrollLeftMark() const { return m_scrollLeft; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void barMouseMove(QMouseEvent *event) override;
    void barMousePress(QMouseEvent *event) override;
    void layoutWindows() override;

private:
    // The bar's height beyond that of its group and pane areas (layoutWindows).
    static constexpr int kGroupAreaMargins = 34 + 8;
    static constexpr int kPaneAreaMargins = 33 + 3 + 2;

    int bandRight() const { return width() - 220; }
    bool groupShown(const Page &group) const;
    void arrange();
    void arrangeGroupTabs();
    void arrangeButtons();
    void arrangePaneTabs();
    bool updateHover(const QPoint &pos);

    void paintGroupTabs(QPainter &p);
    void paintButtons(QPainter &p);
    void paintScrollMarks(QPainter &p);
    void paintPaneTabs(QPainter &p);

    std::vector<Button> m_buttons;   // insertion order
    CBarPages m_groups;
    CBarPages m_panes;
    QRect m_scrollRight;
    QRect m_scrollLeft;
    int m_scroll = 0;                // 0 or negative
    uint8_t m_groupCounter = 0;      // the last group number given out
    uint8_t m_currentGroup = 0;
};
