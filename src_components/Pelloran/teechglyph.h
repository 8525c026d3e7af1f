// TeechGlyph: tooth notation. A run of tokens "*QT" (quadrant 1-8, tooth
// 1-8) of one jaw is drawn as a cross: the patient's right side (quadrants
// 1, 4, 5, 8) left of the stroke in descending order, the left side to its
// right ascending; upper jaw above the horizontal stroke, lower below it.
// Primary teeth 1-5 are labelled A-E.
#pragma once

#include "glyph.h"

class TeechGlyph : public Glyph
{
public:
    TeechGlyph();
    TeechGlyph(const TeechGlyph &) = default;
    TeechGlyph &operator=(const TeechGlyph &) = default;
    ~TeechGlyph() override;

    // 1 when a tooth token starts at pos.
    static int IsTeech(const QString &text, int pos);
    // Draws the run at the start of text between left and right; consumed
    // gets its length. May break to a new line (y changes then).
    static int DrawTeech(QPainter *painter, int x, int &y, int left, int right, const QString &text,
                         int &consumed, int unused = 0);
    // One cross; mode 1 upper jaw, 2 lower jaw. Returns the x after it.
    static int _DrawTeech(QPainter *painter, int x, int y, const QString &right, const QString &left, int mode);
    // The labels of the run (for tests and callers that measure it).
    static void ParseRun(const QString &text, QString &right, QString &left, int &mode, int &consumed);
};
