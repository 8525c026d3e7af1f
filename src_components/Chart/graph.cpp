/*
 * Holds chart data as groups of values plus a list of legend entries, and paints it with Qt
 * Charts. A legend index links the two: it selects a text and colour in m_legends and a value
 * inside each CGraphSeries. DrawGraph builds a temporary chart on each call, sets up the axes,
 * hands them to AddBars or AddLines according to the type, and renders the scene into the caller's
 * painter. Nothing of the chart is kept between calls, so changed data shows at the next paint.
 */
#include "graph.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>

namespace {

bool IsDepthType(int type)
{
    return type == CGraph::Bars3D || type == CGraph::Lines3D;
}

bool IsLineType(int type)
{
    return type == CGraph::Lines || type == CGraph::Lines3D;
}

QFont FontOfSize(int pixelSize)
{
    QFont font;
    // setPixelSize does not accept zero or negative sizes, and the floor of 6 rules them out.
    font.setPixelSize(std::max(pixelSize, 6));
    return font;
}

} // namespace

CGraph::CGraph() = default;
CGraph::~CGraph() = default;

// Grows the list up to index, filling gaps with default entries: index 2 on an empty list creates
// three. The index must not be negative, which the callers check. A later growth may move the
// entries, so the reference is for immediate use.
CGraph::Legend &CGraph::LegendAt(int index)
{
    if (index >= int(m_legends.size()))
        m_legends.resize(index + 1);
    return m_legends[index];
}

void CGraph::SetLegend(int index, const QString &text)
{
    if (index >= 0)
        LegendAt(index).text = text;
}

QString CGraph::GetLegend(int index) const
{
    return index >= 0 && index < int(m_legends.size()) ? m_legends[index].text : QString();
}

int CGraph::GetLegendIndex(const QString &text) const
{
    for (size_t i = 0; i < m_legends.size(); ++i)
        if (m_legends[i].text == text)
            return int(i);
    return -1;
}

void CGraph::SetColor(int index, const QColor &colour)
{
    if (index >= 0)
        LegendAt(index).colour = colour;
}

QColor CGraph::GetColor(int index) const
{
    return index >= 0 && index < int(m_legends.size()) ? m_legends[index].colour : QColor();
}

CGraphSeries *CGraph::FindGroup(const QString &label, int occurrence) const
{
    // The occurrence is counted down only when the label matches, because && skips the second test
    // otherwise; 0 finds the first group of that name, 1 the second.
    for (const auto &group : m_groups)
        if (group->GetLabel() == label && occurrence-- == 0)
            return group.get();
    return nullptr;
}

void CGraph::AddData(const QString &group, int legendIndex, int value)
{
    if (legendIndex < 0)
        return;
    CGraphSeries *series = nullptr;
    // Stops at the first group of this name with no value at legendIndex yet, or at null when all
    // have one. Adding "A" with index 0 twice thus makes two groups "A", and a following "A" with
    // index 1 goes into the first of them.
    for (int occurrence = 0; (series = FindGroup(group, occurrence)) && series->HasData(legendIndex); ++occurrence) {
    }
    if (!series) {
        series = new CGraphSeries;
        series->SetLabel(group);
        m_groups.emplace_back(series);
    }
    series->SetData(legendIndex, value);
}

// Takes ownership, so the caller must not delete the series or add it twice. Unlike AddData it
// does not look for a group with the same label.
void CGraph::AddSeries(CGraphSeries *series)
{
    if (series)
        m_groups.emplace_back(series);
}

void CGraph::RemoveAllData()
{
    // Destroys the groups, so pointers from GetGroup become invalid; legends and tick limits stay.
    m_groups.clear();
}

const CGraphSeries *CGraph::GetGroup(int index) const
{
    return index >= 0 && index < int(m_groups.size()) ? m_groups[index].get() : nullptr;
}

int CGraph::GetValue(const QString &group, int legendIndex, int occurrence) const
{
    const CGraphSeries *series = FindGroup(group, occurrence);
    // A missing group reads as 0, just like a stored 0.
    return series ? series->GetData(legendIndex) : 0;
}

void CGraph::SetTickLimits(int minimum, int maximum, int step)
{
    m_tickMin = minimum;
    m_tickMax = maximum;
    m_tickStep = step;
}

void CGraph::GetTickLimits(int *minimum, int *maximum, int *step) const
{
    if (minimum)
        *minimum = m_tickMin;
    if (maximum)
        *maximum = m_tickMax;
    if (step)
        *step = m_tickStep;
}

namespace {

// The legend entries that any group uses, plus every named one.
int UsedLegendCount(int named, const std::vector<std::unique_ptr<CGraphSeries>> &groups)
{
    // Two named entries and a group with a value at index 4 give 5, so values without a legend
    // text are drawn too.
    int count = named;
    for (const auto &group : groups)
        count = std::max(count, group->LastIndex() + 1);
    return count;
}

// Makes one bar set per legend entry with one value per group. Sets and axis categories are
// matched by position only, so the values must follow the order of m_groups.
void AddBars(QChart *chart, const CGraph &graph, int legendCount, int type, QAbstractAxis *x, QAbstractAxis *y)
{
    auto *bars = new QBarSeries;
    for (int i = 0; i < legendCount; ++i) {
        auto *set = new QBarSet(graph.GetLegend(i));
        const QColor colour = graph.GetColor(i).isValid() ? graph.GetColor(i) : QColor(Qt::gray);
        if (IsDepthType(type)) {
            // Shaded from light to dark across the bar, with a dark edge: a column seen from the side.
            QLinearGradient shade(0, 0, 1, 0);
            // The gradient's 0 to 1 then spans each bar's own width instead of one pixel.
            shade.setCoordinateMode(QGradient::ObjectMode);
            shade.setColorAt(0, colour.lighter(150));
            shade.setColorAt(1, colour.darker(170));
            set->setBrush(shade);
            set->setPen(QPen(colour.darker(200), 1));
        } else {
            set->setColor(colour);
        }
        set->setLabelColor(Qt::black);
        for (int g = 0; g < graph.GetGroupCount(); ++g)
            *set << graph.GetGroup(g)->GetData(i);
        bars->append(set);
    }
    bars->setLabelsVisible(graph.m_showValues);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The series must be in the chart before axes can be attached to it; the axes were added by
    // DrawGraph.
    chart->addSeries(bars);
    bars->attachAxis(x);
    bars->attachAxis(y);
}

QLineSeries *NewLine(const CGraph &graph, int legend, double yOffset)
{
    auto *line = new QLineSeries;
    // The group number serves as x, since a category axis places its n-th category at n.
    for (int g = 0; g < graph.GetGroupCount(); ++g)
        line->append(g, graph.GetGroup(g)->GetData(legend) + yOffset);
    return line;
}

void AddLines(QChart *chart, const CGraph &graph, int legendCount, int type, QAbstractAxis *x, QAbstractAxis *y,
              double depth)
{
    for (int i = 0; i < legendCount; ++i) {
        const QColor colour = graph.GetColor(i).isValid() ? graph.GetColor(i) : QColor(Qt::gray);
        if (IsDepthType(type)) {
            // The shadow below the line gives it depth; it has no legend entry of its own.
            QLineSeries *shadow = NewLine(graph, i, -depth);
            shadow->setPen(QPen(colour.darker(220), 5));
            // Added before the line itself, so the line is drawn over its shadow. The legend
            // markers exist only once the series is in the chart, so they are hidden after this.
            chart->addSeries(shadow);
            shadow->attachAxis(x);
            shadow->attachAxis(y);
            for (QLegendMarker *marker : chart->legend()->markers(shadow))
                marker->setVisible(false);
        }
        QLineSeries *line = NewLine(graph, i, 0);
        line->setName(graph.GetLegend(i));
        line->setPen(QPen(colour, IsDepthType(type) ? 4 : 2));
        line->setPointsVisible(true);
        line->setPointLabelsVisible(graph.m_showValues);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        // Lets labels of points near the plot's edge reach beyond it instead of being cut off.
        line->setPointLabelsClipping(false);
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
}

} // namespace

// Labels closer than their own height are elided to "…" by Qt Charts: a
// tall range in a short chart labels every n-th step only.
void CGraph::SetValueTicks(QValueAxis &axis, int height) const
{
    // Equal or reversed limits count as a range of 1, and a step of 0 or less becomes the whole
    // range, so the division below is never by zero.
    const int range = std::max(1, m_tickMax - m_tickMin);
    const int step = m_tickStep > 0 ? m_tickStep : range;
    const int steps = std::max(1, range / step);
    const qreal labelHeight = QFontMetricsF(axis.labelsFont()).height() * 1.5;
    // The plot takes about two thirds of the chart; the rest is title, axis title and margins.
    const int fitting = std::max(1, int(height * 2 / 3 / labelHeight));
    // Rounds up, so the labels never exceed what fits: range 100 with step 5 gives 20 steps, and
    // with room for 8 this is (20 + 7) / 8 = 3, a label every 15.
    const int every = (steps + fitting - 1) / fitting;
    if (every <= 1) {
        // The tick count includes both ends of the axis, hence one more than the steps.
        axis.setTickCount(std::clamp(steps + 1, 2, 101));
        return;
    }
    axis.setTickType(QValueAxis::TicksDynamic);
    // Dynamic ticks are counted from the anchor, so the first label falls on the minimum.
    axis.setTickAnchor(m_tickMin);
    axis.setTickInterval(double(step) * every);
}

void CGraph::DrawGraph(QPainter &painter, const QRect &area) const
{
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // A local scene: its destruction at the end of the call also deletes the chart with its axes
    // and series.
    QGraphicsScene scene;
    auto *chart = new QChart;   // the scene owns it
    scene.addItem(chart);
    // The scene is rendered once, right away; an animation would be caught at its start.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundBrush(Qt::white);
    chart->setTitle(m_title);
    chart->legend()->setFont(FontOfSize(m_legendFontSize));
    chart->legend()->setAlignment(Qt::AlignRight);

    auto *x = new QBarCategoryAxis;
    // The axis keeps one category per text: a repeated group name gets
    // invisible spaces to stay a place of its own.
    QStringList groups;
    for (const auto &group : m_groups) {
        QString label = group->GetLabel();
        // Repeats until the text is unique, so a third group of the same name gets two of these
        // spaces.
        while (groups.contains(label))
            label += QChar(0x200B);
        groups << label;
    }
    x->append(groups);
    x->setTitleText(m_xLabel);
    x->setLabelsFont(FontOfSize(m_xTickFontSize));
    x->setGridLineVisible(m_gridLines != 0);
    auto *y = new QValueAxis;
    y->setRange(m_tickMin, m_tickMax);
    y->setLabelFormat(QStringLiteral("%d"));
    SetValueTicks(*y, area.height());
    y->setTitleText(m_yLabel);
    y->setGridLineVisible(m_gridLines != 0);
    // The axes join the chart before AddLines or AddBars, which attach their series to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    const int legendCount = UsedLegendCount(GetLegendCount(), m_groups);
    // The shadow offset is one eightieth of the value range, so it looks alike at any scale:
    // limits 0 to 160 give 2.
    if (IsLineType(m_type))
        AddLines(chart, *this, legendCount, m_type, x, y, (m_tickMax - m_tickMin) / 80.0);
    else
        AddBars(chart, *this, legendCount, m_type, x, y);

    // Chart and scene take the size of the area, so rendering maps one unit to one painter unit
    // and font sizes are not scaled.
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(area.size())));
    scene.setSceneRect(QRectF(QPointF(0, 0), QSizeF(area.size())));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(area), scene.sceneRect());
    painter.restore();
}
