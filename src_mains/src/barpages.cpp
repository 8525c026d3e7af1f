/*
 * Keeps one row of tabs in insertion order and the visibility of their module windows in step with
 * the active flags. FromPageItem builds a page, Append stores it, and the find methods return
 * pointers that BringToFront and ActivateOnly can work on. Those pointers and references lead into
 * the vector, so they must not be kept across an Append or RemoveAll.
 */
#include "barpages.h"

BarPage BarPage::FromPageItem(const PAGE_ITEM &item, QWidget *bar)
{
    BarPage page;
    if (item.caption)
        page.caption = QString::fromUtf8(item.caption);
    page.window = item.window;
    page.active = item.active != 0;
    // Qt hides a widget when its parent changes, so the visibility is set after setParent.
    if (item.window) {
        item.window->setParent(bar);
        item.window->setVisible(page.active);
    }
    return page;
}

bool BarPage::matches(const QString *byCaption, const QWidget *byWindow) const
{
    // With both arguments null nothing matches; a null window does not match pages without one.
    return (byCaption && caption == *byCaption) || (byWindow && window == byWindow);
}

void BarPage::show(bool shown) const
{
    if (window)
        window->setVisible(shown);
}

BarPage &CBarPages::Append(BarPage page)
{
    // Runs before the new page is stored, so its own active flag is not cleared.
    if (page.active) {
        for (BarPage &other : m_pages) {
            other.active = false;
            other.show(false);
        }
    }
    m_pages.push_back(std::move(page));
    return m_pages.back();
}

BarPage *CBarPages::FindActive(const QString *caption, const QWidget *window)
{
    for (BarPage &page : m_pages)
        if (page.active && page.matches(caption, window))
            return &page;
    return nullptr;
}

BarPage *CBarPages::Find(const QString *caption, const QWidget *window)
{
    for (BarPage &page : m_pages)
        if (page.matches(caption, window))
            return &page;
    return nullptr;
}

void CBarPages::BringToFront(BarPage &page)
{
    page.active = true;
    page.show(true);
    for (BarPage &other : m_pages) {
        if (&other != &page && other.active) {
            other.active = false;
            other.show(false);
            // Stops at the first one found; a further active page would stay active.
            break;
        }
    }
}

void CBarPages::ActivateOnly(BarPage &page)
{
    for (BarPage &other : m_pages) {
        other.active = false;
        other.show(false);
    }
    // The loop has switched this page off with the rest, so it is switched on last.
    page.active = true;
    page.show(true);
}

bool CBarPages::UpdateHover(const QPoint &pos)
{
    bool onTab = false;
    for (BarPage &page : m_pages) {
        page.hover = page.rect.contains(pos);
        onTab |= page.hover;
    }
    return onTab;
}

BarPage *CBarPages::Hovered()
{
    for (BarPage &page : m_pages)
        if (page.hover)
            return &page;
    return nullptr;
}

void CBarPages::RemoveAll()
{
    // The windows are not owned: they are hidden, not deleted.
    for (const BarPage &page : m_pages)
        page.show(false);
    m_pages.clear();
}

QRect CBarPages::ShownRect(const QString &label) const
{
    for (const BarPage &page : m_pages)
        if (!page.rect.isEmpty() && page.caption == label)
            return page.rect;
    return {};
}
