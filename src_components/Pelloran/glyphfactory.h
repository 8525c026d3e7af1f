// GlyphFactory: turns a layout element's attributes into a glyph of its
// kind ("staticglyph", "lineglyph", "rectglyph", "tableglyph",
// "imageglyph", any letter case) and back for the writer. Stateless: the
// reader, the writer and Block::Delete each make one on the stack.
#pragma once

#include "glyphattr.h"

class Glyph;

class GlyphFactory
{
public:
    GlyphFactory() = default;
    GlyphFactory(const GlyphFactory &) = default;
    GlyphFactory &operator=(const GlyphFactory &) = default;
    virtual ~GlyphFactory() = default;

    // A new glyph of the element's kind, or nullptr for any other name.
    Glyph *CreateGlyph(GlyphAttr &attr);
    // Fill, rectangle, name, colours and border width, in that order.
    void SetCommonAttr(Glyph *glyph, GlyphAttr &attr);
    // The writer's inverse of CreateGlyph.
    void GetGlyphAttr(Glyph *glyph, GlyphAttr &attr);
    void DeleteGlyph(Glyph *glyph);
};
