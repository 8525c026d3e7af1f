// A draggable mark of a ruler bar: where it sits along the ruler (twips),
// its offset across it (pixels), its shape and the bounds it may move in.
// The left-margin group joins its box, its up part and the ruler's single
// mark so that the three always move as one; tab marks are free at 0.
#pragma once

#include <QRect>

class CRuler;
class QPainter;

class CRulerMark {
public:
    // Shapes as seen on the horizontal ruler; the vertical one turns them.
    enum Shape { NoShape, Box, PointUp, PointDown, TabL };
    enum Alignment { Left = 0, Right = 2, Centre = 6 };

    CRulerMark(Shape shape = NoShape, int along = 0, int across = 0);
    virtual ~CRulerMark() = default;

    virtual bool HitTest(const QPoint &rulerPoint) const;
    virtual void Draw(QPainter &painter) const;
    // Clamps to the bounds; true when the position changed.
    virtual bool SetPosTwips(int twips);
    virtual bool TrackPosTwips(int twips, bool onRuler);
    void SetCrossPos(int pixels) { m_cross = pixels; }
    void SetAlignment(Alignment alignment) { m_alignment = alignment; }
    void SetRuler(CRuler *ruler) { m_ruler = ruler; }
    virtual void SetBounds(int minimum, int maximum);
    // Puts the mark where the designer's margins say, bounds aside.
    virtual void Place(int twips) { m_pos = twips; }

    int PosTwips() const { return m_pos; }
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }
    // The mark's rectangle in ruler coordinates (pixels along, across).
    QRect Rect() const;

protected:
    Shape m_shape;
    int m_along;    // size along the ruler, pixels
    int m_across;   // size across it
    int m_cross = 0;
    int m_pos = 0;
    Alignment m_alignment = Centre;
    CRuler *m_ruler = nullptr;
    int m_min = 0;
    int m_max = 0;
};

// Tab marks are drawn and hit only while placed (position not 0).
class CRulerTabMark : public CRulerMark {
public:
    CRulerTabMark() : CRulerMark(TabL, 6, 6) {}
    bool HitTest(const QPoint &rulerPoint) const override;
    void Draw(QPainter &painter) const override;
    bool TrackPosTwips(int twips, bool onRuler) override;
};

// The left-margin group: its box, an up-pointing part below it and the
// ruler's single mark, linked.
class CRulerGroupMark : public CRulerMark {
public:
    CRulerGroupMark();
    void Link(CRulerMark *single) { m_linked = single; }
    CRulerMark &Secondary() { return m_secondary; }

    bool HitTest(const QPoint &rulerPoint) const override;
    void Draw(QPainter &painter) const override;
    bool SetPosTwips(int twips) override;
    void SetBounds(int minimum, int maximum) override;
    void Place(int twips) override;

private:
    CRulerMark m_secondary;
    CRulerMark *m_linked = nullptr;
    mutable bool m_moveLinked = true;
};
