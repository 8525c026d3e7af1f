// GlyphManager: the registry of open glyph views and of the current one,
// which the text drawer asks for the page being drawn. It does not own the
// views. User-interface thread only.
#pragma once

#include <QString>

#include <vector>

class CGlyphView;

class GlyphManager
{
public:
    GlyphManager(const GlyphManager &) = default;
    GlyphManager &operator=(const GlyphManager &) = default;
    virtual ~GlyphManager() = default;

    // The registry, made on first use.
    static GlyphManager *Instance();
    // The library keeps no printer device: always nullptr.
    static void *GetPrinterHDC() { return nullptr; }

    // Appends and makes it current.
    void AddView(CGlyphView *view);
    void RemoveView(CGlyphView *view);
    void RemoveView(const QString &pageName);
    // First view whose page has that exact name, else nullptr.
    CGlyphView *GetView(const QString &pageName) const;
    void SetCurrentView(CGlyphView *view) { m_current = view; }
    // nullptr when no view has that page name.
    void SetCurrentView(const QString &pageName) { m_current = GetView(pageName); }
    CGlyphView *GetCurrentView() const { return m_current; }
    int ViewCount() const { return int(m_views.size()); }
    // Empties every registered page and deletes the registry.
    void Delete();

private:
    GlyphManager() = default;

    static GlyphManager *_instance;
    static void *_hdc;
    std::vector<CGlyphView *> m_views;
    CGlyphView *m_current = nullptr;
};
