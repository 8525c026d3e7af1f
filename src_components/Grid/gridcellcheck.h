// A check-box cell: a press on the box ticks or clears it (unless the cell
// is read-only), before the grid's selection and click notices go out.
#pragma once

#include "gridcell.h"

class CGridCellCheck : public CGridCell
{
public:
    const char *GetClassName() const override { return "CGridCellCheck"; }

    void SetCheck(bool checked = true);
    bool GetCheck() const { return m_checked; }

    QString GetShownText() const override;
    void Draw(QPainter *painter, const QRect &rect, const GridDrawContext &ctx) const override;
    QWidget *CreateEditor(QWidget *) const override { return nullptr; }
    bool IsEditableKind() const override { return false; }
    bool OnClickDown(const QRect &rect, const QPoint &pos) override;
    QSize GetContentSize(const QFontMetrics &metrics) const override;
    std::unique_ptr<CGridCell> CloneLook() const override;

    // Where the box sits inside the cell's rect.
    QRect BoxRect(const QRect &rect) const;

private:
    bool m_checked = false;
};
