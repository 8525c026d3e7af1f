// The work area along the left edge of the main frame: small picture buttons
// at its top, one module window at a time in the page area, and the page
// tabs along its bottom. Modules fill it at login; a button click reaches
// its module as PM_HOST_COMMAND.
#pragma once

#include "barbutton.h"
#include "barpages.h"
#include "sizebar.h"

class CLeftBar : public CSizeBar {
    Q_OBJECT
public:
    using Button = BarButton;
    using Page = BarPage;

    CLeftBar(int width, QWidget *parent);

    uint8_t AddPage(const PAGE_ITEM &item);
    bool ShowPage(const QString *caption, QWidget *window);
    void AddButton(const NAV_ITEM &item);
    // Logout: every page and every button go; page numbers start again at 1.
    void RemoveAll();

    const std::vector<Page> &pages() const { return m_pages.pages(); }
    const std::vector<Button> &buttons() const { return m_buttons; }
    uint8_t currentPage() const { return m_currentPage; }
    // Where a button with this tooltip or a page tab with this caption is
    // shown now; empty when it is not shown (for test drivers).
    Q_INVOKABLE QRect ItemRect(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void barMouseMove(QMouseEvent *event) override;
    void barMousePress(QMouseEvent *event) override;
    void layoutWindows() override;

private:
    void arrange();
    bool updateHover(const QPoint &pos);
    void showTooltip(const QPoint &pos);
    void paintPageTabs(QPainter &p);
    void paintButtons(QPainter &p);

    std::vector<Button> m_buttons;   // insertion order (only text and group unused)
    CBarPages m_pages;
    uint8_t m_pageCounter = 0;
    uint8_t m_currentPage = 0;
};
