// Only what differs from the horizontal bar.
#include "rulerv.h"

#include "configprintform.h"
#include "myedit.h"

// Sizes the vertical bar, tests mouse points against it, and passes its shared margin and tip on
// to the designer, doing nothing or answering 0 while no designer is set.
void CRulerV::SetRulerLength(int pageHeightTenths)
{
    // 254 tenths of a millimetre make an inch: 2970 at 96 dpi gives 1123 pixels, and the extra 56
    // make 1179.
    const int h = qRound(pageHeightTenths * logicalDpiY() / 254.0);
    resize(width(), h + static_cast<int>(h * 0.05));
    update();
}

int CRulerV::SharedMargin() const
{
    return m_designer ? m_designer->TopMarginTwips() : 0;
}

void CRulerV::TakeSharedMargin(int twips)
{
    if (m_designer)
        m_designer->SetTopMarginTwips(twips);
}

void CRulerV::ShowTip(bool show)
{
    if (m_designer)
        m_designer->ShowRulerTipY(show);
}

void CRulerV::MoveTip(int millimetres)
{
    if (m_designer)
        m_designer->MoveRulerTipY(millimetres);
}

// Within the bar's width and down to the page less the margins.
bool CRulerV::OnRuler(const QPoint &widgetPoint) const
{
    const int along = Unturn(widgetPoint).x();
    return widgetPoint.x() >= 0 && widgetPoint.x() <= 27 && along >= 0
           && along <= TwipsToPixels(m_pageTwips.height() - kMarginLeft);
}

int CRulerV::PageStart() const
{
    // Both tops are taken in the parent's coordinates, so their difference is the page's top
    // within the bar.
    return m_track ? m_track->mapTo(parentWidget(), QPoint(0, 0)).y() - y() : 0;
}
