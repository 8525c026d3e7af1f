// Glyph: the base of everything drawn on a page. A glyph is a rectangle in
// layout units that draws itself (background, border sides) on a painter.
// Blocks group glyphs, decorators draw around them (see block.h, page.h,
// decorator.h). Ownership: a block owns its glyphs; a glyph never owns its
// parent.
#pragma once

#include "glyphtypes.h"

#include <cstdint>
#include <string>

class Glyph
{
public:
    Glyph();
    Glyph(const Glyph &) = default;
    Glyph &operator=(const Glyph &) = default;
    virtual void Draw(QPainter *painter);
    virtual ~Glyph();

    virtual const char *GetClassNameA() const { return m_className.c_str(); }
    virtual void SetClassName(const char *name) { m_className = name ? name : ""; }
    virtual const char *GetName() const { return m_name.c_str(); }
    virtual void SetName(const char *name) { m_name = name ? name : ""; }
    virtual void SetRect(const CRect *rect) { if (rect) m_rect = *rect; }
    virtual void SetRect(int l, int t, int r, int b) { m_rect.SetRect(l, t, r, b); }
    // The glyph's own rectangle: layout code moves glyphs through it.
    virtual CRect *GetRect() { return &m_rect; }
    virtual int PtInRect(QPoint p) { return m_rect.PtInRect(p) ? 1 : 0; }
    virtual CRect *GetUnionRect() { return &m_rect; }

    // Sides to draw: 1 left, 2 top, 4 right, 8 bottom.
    std::uint8_t GetBorderFlag() const { return m_borderFlag; }
    void SetBorderFlag(std::uint8_t flag) { m_borderFlag = flag; }
    int GetBorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width) { m_borderWidth = width; }
    COLORREF GetFrontColor() const { return m_frontColor; }
    void SetFrontColor(COLORREF c) { m_frontColor = c; }
    COLORREF GetBackColor() const { return m_backColor; }
    // Any colour but white also turns the fill on.
    void SetBackColor(COLORREF c);
    // The background is filled only when this is exactly 1.
    int GetBackClrFill() const { return m_backFill; }
    void SetBackClrFill(int fill) { m_backFill = fill; }
    std::string GetTableIn() const { return m_tableIn; }
    void SetTableIn(const std::string &text) { m_tableIn = text; }
    Glyph *GetParent() const { return m_parent; }
    void SetParent(Glyph *parent) { m_parent = parent; }
    // 0: shown on screen, left out when printing.
    int GetPrint() const { return m_print; }
    void SetPrint(int print) { m_print = print; }
    // Non-zero: the glyph answers hit tests (clicks, the button strip).
    int GetSelected() const { return m_selected; }
    void SetSelected(int selected) { m_selected = selected; }

    // An outline through the four corners.
    static void Draw(QPainter *painter, const CRect *rect, int width, COLORREF colour);
    // The sunken paper frame with its shadow.
    static void Draw3D(QPainter *painter, const CRect *rect);

protected:
    std::string m_className;
    CRect m_rect;
    std::string m_name;
    std::uint8_t m_borderFlag = 0;
    int m_borderWidth = 1;
    COLORREF m_frontColor = 0;
    COLORREF m_backColor = 0xFFFFFF;
    int m_backFill = 0;
    Glyph *m_parent = nullptr;
    std::string m_tableIn;
    int m_print = 1;
    int m_selected = 0;
};
