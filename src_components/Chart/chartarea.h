// The white area a chart is drawn into (the report views, the compare window,
// the annual statistics). It paints the chart it was given, which its owner keeps.
#pragma once

#include <QWidget>

class CGraph;

class CChartArea : public QWidget {
    Q_OBJECT
public:
    explicit CChartArea(const CGraph *graph, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const CGraph *m_graph;
};
