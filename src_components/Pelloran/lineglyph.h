// LineGlyph: a diagonal of its rectangle; way 0 top-left to bottom-right,
// any other way bottom-left to top-right (top = bottom: a horizontal line).
#pragma once

#include "glyph.h"

class LineGlyph : public Glyph
{
public:
    LineGlyph();
    LineGlyph(const LineGlyph &) = default;
    LineGlyph &operator=(const LineGlyph &) = default;
    void Draw(QPainter *painter) override;
    ~LineGlyph() override;

    void SetLineWay(int way) { m_lineWay = way; }
    int GetLineWay() const { return m_lineWay; }
    static void DrawLine(QPainter *painter, QPoint from, QPoint to);

private:
    int m_lineWay = 0;
};
