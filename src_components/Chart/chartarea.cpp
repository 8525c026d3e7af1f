/*
 * Gives a widget a white background and, on each repaint, lets the CGraph draw itself over the
 * full rectangle; a null graph leaves it blank.
 */
#include "chartarea.h"

#include "graph.h"

#include <QPainter>

CChartArea::CChartArea(const CGraph *graph, QWidget *parent)
    : QWidget(parent), m_graph(graph)
{
    setObjectName(QStringLiteral("chartArea"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void CChartArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_graph)
        m_graph->DrawGraph(painter, rect());
}
