// A grid cell of the stock screens that takes only numbers as they are
// typed (C locale, not below its minimum). An emptied cell still passes the
// editor: the save refuses it.
#pragma once

#include "gridcell.h"

class CStoreNumberCell : public CGridCell {
public:
    explicit CStoreNumberCell(double minimum = 0) : m_minimum(minimum) {}

    QWidget *CreateEditor(QWidget *parent) const override;
    std::unique_ptr<CGridCell> CloneLook() const override;
    void SetMinimum(double minimum) { m_minimum = minimum; }

private:
    double m_minimum;
};
