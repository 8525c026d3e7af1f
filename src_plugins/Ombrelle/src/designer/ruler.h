// The horizontal ruler bar of the format designer: a millimetre scale of the
// page with the left-margin group (box, up part, single mark), the end mark
// and 32 tab marks. Dragging a mark draws a dotted line across the page
// window and shows its position in the designer's label; releasing the
// left-margin group hands the margins to the designer. Positions are ruler
// twips (1440 a logical inch), moved in steps of 48 (one millimetre shown).
// CRulerV is this bar turned on its side.
#pragma once

#include "rulermark.h"

#include <QSize>
#include <QWidget>

#include <array>

class CConfigPrintForm;
class CMyEdit;

class CRuler : public QWidget {
    Q_OBJECT
    // Where a user finds the left-margin (top-margin) mark and the page's
    // zero, for test drivers outside the module.
    Q_PROPERTY(QPoint marginMark READ MarginMarkCentre)
    Q_PROPERTY(int zeroOffset READ ZeroOffset)
public:
    explicit CRuler(bool, QWidget *parent = nullptr);

    // Made over rect of the designer; the horizontal bar starts at 0 and is
    // 1000 pixels wider.
    virtual void Create(const QRect &rect);
    void SetDesigner(CConfigPrintForm *designer) { m_designer = designer; }
    void SetTrackWindow(CMyEdit *page) { m_track = page; }
    // Page in tenths of a millimetre.
    void SetPageSize(const QSize &tenths) { m_pageTenths = tenths; }
    QSize PageSize() const { return m_pageTenths; }
    // What the idle update did: page, margins and zero offset from the
    // designer; nothing while a drag runs.
    void UpdateFromDesigner();

    int TwipsToPixels(int twips) const;
    // Pointer in widget coordinates to twips along the ruler.
    int PointerToTwips(const QPoint &widgetPoint) const;
    // A mark's rectangle in widget coordinates.
    QRect ToWidget(const QRect &rulerRect) const;
    void DrawMarkShape(QPainter &painter, const QPolygon &outline) const;

    // For tests and the designer.
    CRulerGroupMark &GroupMark() { return m_group; }
    CRulerMark &SingleMark() { return m_single; }
    CRulerMark &EndMark() { return m_end; }
    CRulerTabMark &TabMark(int i) { return m_tabs[static_cast<size_t>(i)]; }
    bool IsDragging() const { return m_selected != nullptr; }
    int ZeroOffset() const { return m_zero; }
    QPoint MarginMarkCentre() const { return ToWidget(m_single.Rect()).center(); }

protected:
    // What differs on the vertical bar.
    virtual bool IsVertical() const { return false; }
    virtual int EndMarkTwips() const { return m_pageTwips.width() - 1000; }
    virtual int BoundsMaximum() const { return m_pageTwips.width() + kMarginRight; }
    virtual int PageLengthTwips() const { return m_pageTwips.width(); }
    virtual int PageLengthTenths() const { return m_pageTenths.width(); }
    virtual int SharedMargin() const;
    virtual void TakeSharedMargin(int twips);
    virtual void ShowTip(bool show);
    virtual void MoveTip(int millimetres);
    virtual bool OnRuler(const QPoint &) const { return true; }
    // Ruler coordinates (along, across) to widget coordinates and back.
    virtual QPoint Turn(int along, int across) const { return {along + m_zero, across + kTopBorder}; }
    virtual QPoint Unturn(const QPoint &widgetPoint) const
    {
        return {widgetPoint.x() - m_zero, widgetPoint.y() - kTopBorder};
    }
    // Where the page window starts along the ruler, in widget coordinates.
    virtual int PageStart() const;

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    static constexpr int kTopBorder = 4;
    static constexpr int kMarginLeft = 1400;
    static constexpr int kMarginRight = 1800;

    CConfigPrintForm *m_designer = nullptr;
    CMyEdit *m_track = nullptr;
    QSize m_pageTenths{2100, 2900};
    QSize m_pageTwips;
    int m_zero = 0;
    int m_dpi = 96;

private:
    CRulerMark *HitMark(const QPoint &rulerPoint);
    void SetBounds();
    void Track(bool on);
    void MoveSelected(const QPoint &widgetPoint);
    void ShowLine();
    void PaintScale(QPainter &painter);
    void PaintFace(QPainter &painter);
    void PaintNumbers(QPainter &painter);
    void PaintTabTicks(QPainter &painter);
    void Line(QPainter &painter, int along1, int across1, int along2, int across2) const;
    int TenthsToPixels(int tenths) const;

    CRulerGroupMark m_group;
    CRulerMark m_single{CRulerMark::PointDown, 9, 8};
    CRulerMark m_end{CRulerMark::PointUp, 9, 8};
    std::array<CRulerTabMark, 32> m_tabs;
    CRulerMark *m_selected = nullptr;
    bool m_tracking = false;
};
