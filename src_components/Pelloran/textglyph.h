// TextGlyph: the character walk of the text drawer. Kinds of IsText: 1 a
// one-byte character, 2 a two-byte (GB2312) one, i.e. any character from
// U+0080, 3 a line feed or backslash + "n", 4 a carriage return.
#pragma once

#include "glyph.h"

class TextGlyph : public Glyph
{
public:
    TextGlyph() = default;
    TextGlyph(const TextGlyph &) = default;
    TextGlyph &operator=(const TextGlyph &) = default;
    ~TextGlyph() override;

    static int IsText(const QString &text, int pos);
    // Draws one character at (x, y) and returns the x after it. y first
    // passes the current view's paper band (Page::GetTopInPaper).
    static int DrawTextA(QPainter *painter, int x, int &y, const QString &piece);
};
