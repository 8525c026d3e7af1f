// The designer's page window: a white sheet of the paper's size that
// carries the designer's grid at the margins, marks the format edited when
// the user types into it or edits a cell, and draws a dotted guide across
// the margin while a grid border is dragged.
#pragma once

#include "gridtypes.h"

#include <QFrame>

class CConfigPrintForm;

class CMyEdit : public QFrame {
    Q_OBJECT
public:
    explicit CMyEdit(CConfigPrintForm *designer, QWidget *parent);

    // Notices of the grid (id 2001) it carries.
    void OnNotify(const NM_GRIDVIEW &nm);

    bool IsTracking() const { return m_tracking; }
    // Guide position in tenths of a millimetre, y negative downwards; -1
    // after a drag ends.
    int GuideX() const { return m_guideX; }
    int GuideY() const { return m_guideY; }
    // The dotted line of a ruler drag: across the page at pixel along the
    // ruler's direction (Horizontal: a vertical line at x); -1 removes it.
    void SetRulerLine(Qt::Orientation ruler, int pixel);
    int RulerLine(Qt::Orientation ruler) const { return ruler == Qt::Horizontal ? m_rulerLineX : m_rulerLineY; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetGuide(int x, int y);
    void Track(bool on);
    void ShowGuideLabel();

    CConfigPrintForm *m_designer;
    bool m_tracking = false;
    int m_guideX = -1;
    int m_guideY = -1;
    int m_rulerLineX = -1;
    int m_rulerLineY = -1;
};
