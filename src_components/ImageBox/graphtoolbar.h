// The drawing tools of the image window: the tools MOVE, LINE, PENCIL,
// RECTANGLE, CIRCLE, CURVE and MEASURE and the pen widths LINE_WIDTH1 to
// LINE_WIDTH5, as a column of buttons.
#pragma once

#include <QWidget>

class QButtonGroup;

class CGraphToolBar : public QWidget
{
    Q_OBJECT
public:
    enum Tool { Move = 0, Line, Pencil, Rectangle, Circle, Curve, Measure };

    explicit CGraphToolBar(QWidget *parent = nullptr);

    bool Create(QWidget *parent, int id);
    int GetDlgCtrlID() const { return m_id; }
    int GetTool() const { return m_tool; }
    void SetTool(int tool);
    int GetLineWidth() const { return m_width; }
    void SetLineWidth(int width);

signals:
    void toolChanged(int tool);
    void lineWidthChanged(int width);

private:
    QButtonGroup *m_tools;
    QButtonGroup *m_widths;
    int m_tool = Move;
    int m_width = 2;
    int m_id = 0;
};
