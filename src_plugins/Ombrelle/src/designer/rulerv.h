// The vertical ruler bar: the horizontal one turned on its side. Its
// positions run downwards from the page's top; its group mark is the top
// margin.
#pragma once

#include "ruler.h"

class CRulerV : public CRuler {
    Q_OBJECT
public:
    explicit CRulerV(bool create, QWidget *parent = nullptr) : CRuler(create, parent)
    {
        setObjectName(QStringLiteral("rulerV"));
    }

    // The bar is 5 % longer than the page (tenths of a millimetre).
    void SetRulerLength(int pageHeightTenths);

protected:
    bool IsVertical() const override { return true; }
    int EndMarkTwips() const override { return m_pageTwips.height(); }
    int BoundsMaximum() const override { return m_pageTwips.height() - kMarginLeft; }
    int PageLengthTwips() const override { return m_pageTwips.height(); }
    int PageLengthTenths() const override { return m_pageTenths.height(); }
    int SharedMargin() const override;
    void TakeSharedMargin(int twips) override;
    void ShowTip(bool show) override;
    void MoveTip(int millimetres) override;
    bool OnRuler(const QPoint &widgetPoint) const override;
    QPoint Turn(int along, int across) const override { return {across, along + m_zero}; }
    QPoint Unturn(const QPoint &widgetPoint) const override { return {widgetPoint.y() - m_zero, widgetPoint.x()}; }
    int PageStart() const override;
};
