// The 24 tooth pictures of the chart (30 x 52 pixels, ids 4001-4024), drawn
// with QPainter: six groups (upper and lower molars, premolars with
// canines, incisors), each permanent or primary, unmarked or marked.
// Permanent teeth have grey roots, primary teeth pale yellow ones; crowns
// are white, or magenta when marked; upper teeth have the crown at the
// bottom, lower teeth at the top.
#pragma once

class QPainter;

class ToothPicture
{
public:
    static constexpr int Width = 30;
    static constexpr int Height = 52;

    enum Group { UpperMolars, UpperPremolars, UpperIncisors, LowerMolars, LowerPremolars, LowerIncisors };

    static Group GroupOf(int index);
    static int BitmapId(int index, bool permanent, bool marked);
    // Draws the picture with its top left corner at (0, 0); nothing for an
    // unknown id.
    static void Draw(QPainter &painter, int bitmapId);
};
