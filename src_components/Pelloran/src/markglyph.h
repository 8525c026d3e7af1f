// MarkGlyph: the check marks of the text drawer, "&y" a tick, "&n" a cross.
#pragma once

#include "glyph.h"

class MarkGlyph : public Glyph
{
public:
    ~MarkGlyph() override;
    static int IsMark(const QString &text, int pos);
    static int DrawMark(QPainter *painter, int x, int y, const QString &mark, int penWidth, COLORREF colour);
};
