// GlyphManager: the view registry.
#include "glyphmanager.h"

#include "glyphview.h"
#include "page.h"
#include "trace.h"

#include <algorithm>

// Keeps a single list of open views and remembers which one is current. Instance creates it on
// demand, and Delete destroys it, after which the next Instance call starts with an empty list.
GlyphManager *GlyphManager::_instance = nullptr;
void *GlyphManager::_hdc = nullptr;

GlyphManager *GlyphManager::Instance()
{
    if (!_instance) {
        _instance = new GlyphManager;
        _hdc = GetPrinterHDC();
    }
    return _instance;
}

void GlyphManager::AddView(CGlyphView *view)
{
    m_views.push_back(view);
    m_current = view;
}

void GlyphManager::RemoveView(CGlyphView *view)
{
    if (!view)
        return;
    // No other view takes over; there is no current view until one is added or set.
    if (m_current == view)
        m_current = nullptr;
    // Reads the view, so it must still be alive when it is removed.
    Trace("GlyphManager::Cleanup() = %s\n", view->GetPageName().toUtf8().constData());
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void GlyphManager::RemoveView(const QString &pageName)
{
    // A name no registered page has: nothing to take out.
    RemoveView(GetView(pageName));
}

CGlyphView *GlyphManager::GetView(const QString &pageName) const
{
    for (CGlyphView *v : m_views)
        if (v->GetPage() && v->GetPageName() == pageName)
            return v;
    return nullptr;
}

void GlyphManager::Delete()
{
    for (CGlyphView *v : m_views)
        if (Page *page = v->GetPage()) {
            Trace("GlyphManager::Cleanup() = %s\n", v->GetPageName().toUtf8().constData());
            page->Delete();
        }
    // Cleared before the object goes, so that Instance does not hand out a dangling pointer.
    if (_instance == this)
        _instance = nullptr;
    delete this;
}
