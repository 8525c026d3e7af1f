// Decorators draw something around a glyph they do not own: a plain
// frame (BorderDecorator) or the highlight and button strip that follows
// the selected glyph (ButtonDecorator, buttondecorator.h).
#pragma once

#include "glyph.h"

class Decorator : public Glyph
{
public:
    Decorator() = default;
    Decorator(const Decorator &) = default;
    Decorator &operator=(const Decorator &) = default;
    // Draws the decorated glyph, if any.
    void Draw(QPainter *painter) override;
    ~Decorator() override;
    // Passed to the decorated glyph only.
    void SetRect(int l, int t, int r, int b) override;
    using Glyph::SetRect;
    CRect *GetRect() override { return &m_rect; }

    virtual Glyph *GetDecorator() const { return m_decorated; }
    // Also copies the glyph's rectangle.
    virtual void SetDecorator(Glyph *glyph);

protected:
    Glyph *m_decorated = nullptr;
};

class BorderDecorator : public Decorator
{
public:
    BorderDecorator() = default;
    BorderDecorator(Glyph *glyph, int width);
    BorderDecorator(const BorderDecorator &) = default;
    BorderDecorator &operator=(const BorderDecorator &) = default;
    // Only the frame, one unit inside the decorated glyph.
    void Draw(QPainter *painter) override;
    ~BorderDecorator() override;
    CRect *GetRect() override { return &m_rect; }

private:
    int m_width = 1;
};
