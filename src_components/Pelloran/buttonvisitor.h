// ButtonVisitor: one button of the strip above the selected glyph; its
// name is the caption handed to ButtonCommand::ButtonClick.
#pragma once

#include "glyph.h"

class ButtonCommand;

class ButtonVisitor : public Glyph
{
public:
    ButtonVisitor();
    ButtonVisitor(const ButtonVisitor &) = delete;
    ButtonVisitor &operator=(const ButtonVisitor &) = delete;
    void Draw(QPainter *painter) override;
    ~ButtonVisitor() override;

    virtual void SetCommand(ButtonCommand *command) { m_command = command; }
    virtual ButtonCommand *GetCommand() const { return m_command; }
    virtual void SetEnabled(int enabled) { m_enabled = enabled; }
    virtual int GetEnabled() const { return m_enabled; }
    // Lays the button out standing above y from x: 6 units per caption byte
    // pair plus 12 wide, 24 high, 5 above; next gets the right edge.
    virtual void SetRect(int x, int y, int &next);
    using Glyph::SetRect;
    // The pressed flag (not the glyph's selected flag).
    virtual void SetSelected(int pressed) { m_pressed = pressed; }
    int GetPressed() const { return m_pressed; }

private:
    int m_enabled = 1;
    int m_pressed = 0;
    ButtonCommand *m_command = nullptr;
    QFont m_font;
};
