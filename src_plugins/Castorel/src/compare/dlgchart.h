// "报表分析": the ticked report tabs of one report and kind drawn together
// in one chart. Modeless; each window holds its own chart and deletes itself
// when closed.
#pragma once

#include "graph.h"

#include <QDialog>

class CChartArea;
class QCheckBox;
class QComboBox;

class CDlg_Chart : public QDialog {
    Q_OBJECT
public:
    explicit CDlg_Chart(QWidget *parent = nullptr);

    CGraph *Graph() { return &m_graph; }
    // Lines, no grid lines, values shown: as the window opens.
    void InitDialog();

private:
    CGraph m_graph;
    CChartArea *m_area = nullptr;
    QComboBox *m_typeList = nullptr;
    QCheckBox *m_showValues = nullptr;
};
