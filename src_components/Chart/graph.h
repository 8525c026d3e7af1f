// The chart of the reports and the annual statistics: legend entries
// (named, coloured data indexes) and X-axis groups (CGraphSeries) that hold a
// whole number per legend entry, drawn on Qt Charts into a painter.
//
//   CGraph chart;
//   chart.SetLegend(0, "初诊数"); chart.SetColor(0, Qt::red);
//   chart.AddData("2015-05-01", 0, 12);        // group made on first use
//   chart.SetTickLimits(0, 110, 10);
//   QPainter p(widget); chart.DrawGraph(p, area);
//
// Qt Charts draws no 3-D: types 30 and 31 draw the same bars and lines with a
// depth effect (shaded bars, lines with a shadow below them).
#pragma once

#include "graphseries.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;
class QValueAxis;

class CGraph {
public:
    enum GraphType { Bars = 0, Lines = 1, Bars3D = 30, Lines3D = 31 };

    CGraph();
    ~CGraph();
    CGraph(const CGraph &) = delete;
    CGraph &operator=(const CGraph &) = delete;

    void SetGraphType(int type) { m_type = type; }
    int GetGraphType() const { return m_type; }
    void SetGridLines(int lines) { m_gridLines = lines; }
    void SetXAxisAlignment(int alignment) { m_xAxisAlignment = alignment; }
    void SetGraphTitle(const QString &title) { m_title = title; }
    QString GetGraphTitle() const { return m_title; }
    void SetXAxisLabel(const QString &label) { m_xLabel = label; }
    void SetYAxisLabel(const QString &label) { m_yLabel = label; }
    QString GetYAxisLabel() const { return m_yLabel; }
    void SetXTickFontSize(int size) { m_xTickFontSize = size; }
    void SetLegendFontSize(int size) { m_legendFontSize = size; }

    // A new index extends the legend; indexes skipped on the way stay unnamed.
    void SetLegend(int index, const QString &text);
    QString GetLegend(int index) const;
    int GetLegendCount() const { return int(m_legends.size()); }
    // Negative when no entry has that text.
    int GetLegendIndex(const QString &text) const;
    void SetColor(int index, const QColor &colour);
    // Every legend entry goes, named or coloured (RemoveAllData keeps them).
    void RemoveAllLegends() { m_legends.clear(); }
    QColor GetColor(int index) const;

    // The group is made at the end on its first use. A second value for one
    // legend entry under one group name (two reports in one compare) goes to
    // the next group of that name, made at the end when there is none, so
    // both values stay.
    void AddData(const QString &group, int legendIndex, int value);
    void AddSeries(CGraphSeries *series);
    void RemoveAllData();
    int GetGroupCount() const { return int(m_groups.size()); }
    const CGraphSeries *GetGroup(int index) const;
    // The value of a legend entry in the occurrence-th group of that name; 0 when none.
    int GetValue(const QString &group, int legendIndex, int occurrence = 0) const;

    void SetTickLimits(int minimum, int maximum, int step);
    void GetTickLimits(int *minimum, int *maximum, int *step) const;

    // Prints each value at its bar or point.
    bool m_showValues = false;

    // Draws the whole chart into the rectangle; the caller erases it first.
    void DrawGraph(QPainter &painter, const QRect &area) const;

private:
    struct Legend {
        QString text;
        QColor colour;
    };
    Legend &LegendAt(int index);
    CGraphSeries *FindGroup(const QString &label, int occurrence = 0) const;
    void SetValueTicks(QValueAxis &axis, int height) const;

    int m_type = Bars;
    int m_gridLines = 0;
    int m_xAxisAlignment = 0;
    QString m_title;
    QString m_xLabel;
    QString m_yLabel;
    int m_xTickFontSize = 9;
    int m_legendFontSize = 9;
    std::vector<Legend> m_legends;
    std::vector<std::unique_ptr<CGraphSeries>> m_groups;
    int m_tickMin = 0;
    int m_tickMax = 100;
    int m_tickStep = 10;
};
