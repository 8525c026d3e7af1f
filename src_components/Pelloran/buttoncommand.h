// ButtonCommand: the client's click handler. Derive from it and hand it to
// CGlyphView::AddButtonCommand; the view keeps it without owning it, so it
// must live as long as the view. Every body here does nothing.
//   ButtonClick   a strip button was released over itself: block under the
//                 decorated glyph (or nullptr), that glyph, the caption
//   BlockClick    any button-down: the block and selectable glyph under it,
//                 (nullptr, button) on a strip button, (nullptr, nullptr)
//                 on nothing
//   BlockDBClick  a double click on a selectable glyph
#pragma once

class Block;
class Glyph;

class ButtonCommand
{
public:
    ButtonCommand() = default;
    ButtonCommand(const ButtonCommand &) = default;
    ButtonCommand &operator=(const ButtonCommand &) = default;
    virtual ~ButtonCommand() = default;
    virtual void ButtonClick(Block *block, Glyph *glyph, const char *caption) { (void)block; (void)glyph; (void)caption; }
    virtual void BlockClick(Block *block, Glyph *glyph) { (void)block; (void)glyph; }
    virtual void BlockDBClick(Block *block, Glyph *glyph) { (void)block; (void)glyph; }
    // Never called by the engine.
    void DeleteBlock(Block *block, Glyph *glyph) { (void)block; (void)glyph; }
};
