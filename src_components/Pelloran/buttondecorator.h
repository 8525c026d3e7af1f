// ButtonDecorator: the strip of buttons the view shows above the selected
// glyph, with a highlight frame around that glyph. It owns its buttons:
// Delete() frees them, the destructor frees only the list.
#pragma once

#include "decorator.h"

#include <vector>

class ButtonVisitor;

class ButtonDecorator : public Decorator
{
public:
    ButtonDecorator() = default;
    explicit ButtonDecorator(Glyph *glyph);
    ButtonDecorator(const ButtonDecorator &) = default;   // shares the buttons
    ButtonDecorator &operator=(const ButtonDecorator &) = default;
    void Draw(QPainter *painter) override;
    ~ButtonDecorator() override;
    // With a decorated glyph: the strip and the glyph together.
    CRect *GetRect() override;
    // Decorates the glyph and lays the buttons out above it.
    void SetDecorator(Glyph *glyph) override;

    virtual void Remove(ButtonVisitor *button);
    // First button with that exact caption.
    virtual Glyph *At(const char *caption);
    // Throws std::out_of_range outside the list.
    virtual Glyph *At(int i);
    virtual int Size() const { return int(m_buttons.size()); }
    virtual void Delete();
    // Clears every pressed flag; the last button holding the point wins.
    virtual int PtInRect(QPoint p, Glyph *&found);
    using Glyph::PtInRect;
    virtual void Add(ButtonVisitor *button);

    const CRect &GetButtonRect() const { return m_stripRect; }

private:
    void Layout();

    std::vector<ButtonVisitor *> m_buttons;
    CRect m_stripRect;
};
