/*
 * Builds the chart window around one graph owned by the dialog. The drawing area gets a pointer to
 * that graph, so the type list and the check box only write their choice into it and ask the area
 * to repaint.
 */
#include "dlgchart.h"

#include "chartarea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CDlg_Chart::CDlg_Chart(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表分析"));
    setObjectName(QStringLiteral("reportCompare"));
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    m_area = new CChartArea(&m_graph, this);
    m_typeList = new QComboBox(this);
    m_typeList->setObjectName(QStringLiteral("chartType"));
    m_showValues = new QCheckBox(QStringLiteral("显示数值"), this);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(new QLabel(QStringLiteral("显示方式"), this));
    bar->addWidget(m_typeList);
    bar->addSpacing(30);
    bar->addWidget(m_showValues);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(bar);
    layout->addWidget(m_area, 1);
    resize(830, 560);
    // Runs before the two connects, so filling the list and ticking the box reach neither handler;
    // InitDialog therefore sets the graph itself.
    InitDialog();
    connect(m_typeList, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_graph.SetGraphType(m_typeList->itemData(index).toInt());
        m_area->update();
    });
    connect(m_showValues, &QCheckBox::toggled, this, [this](bool on) {
        m_graph.m_showValues = on;
        m_area->update();
    });
}

void CDlg_Chart::InitDialog()
{
    const QPair<const char *, int> types[] = {{"线形图", CGraph::Lines}, {"柱状图", CGraph::Bars},
                                              {"3D线形图", CGraph::Lines3D}, {"3D柱状图", CGraph::Bars3D}};
    // The type travels as item data, so the order shown need not follow the enum.
    for (const auto &[text, type] : types)
        m_typeList->addItem(QString::fromUtf8(text), type);
    m_typeList->setCurrentIndex(0);
    m_graph.SetGraphType(CGraph::Lines);
    m_graph.SetGridLines(0);
    m_graph.m_showValues = true;
    m_showValues->setChecked(true);
}
