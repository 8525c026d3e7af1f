// ButtonDecorator: the button strip and the highlight of the selected glyph.
#include "buttondecorator.h"

#include "buttonvisitor.h"
#include "src/drawhelpers.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Puts a row of buttons along the top of a decorated glyph and frames that glyph. SetDecorator,
// Add and Remove each run Layout again, which places the buttons from the glyph's current
// rectangle and gathers their union in m_stripRect. GetRect joins that strip with the glyph. Draw
// does not lay out, so buttons follow a moved glyph only after one of those calls.
ButtonDecorator::ButtonDecorator(Glyph *glyph)
{
    Decorator::SetDecorator(glyph);
}

ButtonDecorator::~ButtonDecorator() = default;

void ButtonDecorator::Layout()
{
    // The glyph's own edges: GetRect() widens the decorator's rectangle.
    const CRect &base = m_decorated ? *m_decorated->GetRect() : m_rect;
    int x = base.left + 2;
    const int y = base.top;
    bool first = true;
    for (ButtonVisitor *b : m_buttons) {
        int next = 0;
        b->SetRect(x, y, next);
        // Leaves a gap of 4: if a button hands back 160, the next starts at 164.
        x = next + 4;
        if (first)
            m_stripRect = *b->GetRect();
        else
            m_stripRect.UnionRect(m_stripRect, *b->GetRect());
        first = false;
    }
}

void ButtonDecorator::SetDecorator(Glyph *glyph)
{
    Decorator::SetDecorator(glyph);
    Layout();
}

void ButtonDecorator::Add(ButtonVisitor *button)
{
    m_buttons.push_back(button);
    Layout();
}

void ButtonDecorator::Remove(ButtonVisitor *button)
{
    // The button is not freed, so the caller still has to deal with it.
    m_buttons.erase(std::remove(m_buttons.begin(), m_buttons.end(), button), m_buttons.end());
    Layout();
}

Glyph *ButtonDecorator::At(const char *caption)
{
    for (ButtonVisitor *b : m_buttons)
        if (caption && std::strcmp(b->GetName(), caption) == 0)
            return b;
    return nullptr;
}

Glyph *ButtonDecorator::At(int i)
{
    if (i < 0 || i >= Size())
        throw std::out_of_range("ButtonDecorator::At");
    return m_buttons[size_t(i)];
}

void ButtonDecorator::Delete()
{
    for (ButtonVisitor *b : m_buttons)
        if (std::strcmp(b->GetClassNameA(), "ButtonVisitor") == 0)
            delete b;
    m_buttons.clear();
}

int ButtonDecorator::PtInRect(QPoint p, Glyph *&found)
{
    int hit = 0;
    for (ButtonVisitor *b : m_buttons) {
        // The loop runs on after a hit so that every button loses its selected state; where
        // buttons overlap, the last one is found.
        b->SetSelected(0);
        if (b->Glyph::PtInRect(p)) {
            found = b;
            hit = 1;
        }
    }
    return hit;
}

CRect *ButtonDecorator::GetRect()
{
    if (!m_decorated)
        return &m_rect;
    CRect strip = m_stripRect;
    strip.InflateRect(0, 2, 2, 0);
    CRect g = *m_decorated->GetRect();
    g.InflateRect(2, 0, 0, 2);
    // Built from fresh copies, so repeated calls do not keep widening the rectangle.
    m_rect.UnionRect(strip, g);
    return &m_rect;
}

void ButtonDecorator::Draw(QPainter *painter)
{
    if (!m_decorated)
        return;
    CRect r = *m_decorated->GetRect();
    // Negative amounts pull the frame inside the glyph's edges.
    r.InflateRect(-1, -1, -1, -1);
    const QColor c = pelloran::BtnShadow();
    Glyph::Draw(painter, &r, 1, RGB(c.red(), c.green(), c.blue()));
    for (ButtonVisitor *b : m_buttons)
        b->Draw(painter);
}
