// RectGlyph: a plain framed rectangle of the layout ("rectglyph").
#pragma once

#include "glyph.h"

class RectGlyph : public Glyph
{
public:
    RectGlyph() { m_className = "rectglyph"; m_borderFlag = 15; }
    ~RectGlyph() override = default;
};
