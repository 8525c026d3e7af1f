// The chart as the reports fill it: groups in the order of first use, legend
// entries found by name, and every type drawing its bars or lines in the
// legend's colour.
#include "graph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// Pixels of exactly this colour (the bars of a plain bar chart).
int CountPixels(const QImage &image, QColor colour)
{
    int count = 0;
    // Compares exact RGB, so blended pixels at an antialiased edge do not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).rgb() == colour.rgb();
    return count;
}

// Pixels where the colour's one channel stands out: shaded and antialiased drawing.
int CountNear(const QImage &image, QColor colour)
{
    auto channels = [](QColor c) { return std::array<int, 3>{c.red(), c.green(), c.blue()}; };
    const auto wanted = channels(colour);
    // Index of the strongest channel: 1 for green (0, 255, 0), so that the two others below are 2
    // and, through the modulo, 0.
    const int main = int(std::max_element(wanted.begin(), wanted.end()) - wanted.begin());
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const auto c = channels(image.pixelColor(x, y));
            // Adds 1 when the main channel leads both others by more than 60. White and black have
            // equal channels and never count; (200, 120, 120) counts as red because 200 is above
            // 180.
            count += c[main] > c[(main + 1) % 3] + 60 && c[main] > c[(main + 2) % 3] + 60;
        }
    return count;
}

// Fills the image with white before drawing, because DrawGraph leaves erasing to its caller. The
// size is fixed, so pixel counts of two drawings can be compared.
QImage Draw(const CGraph &graph)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    graph.DrawGraph(painter, image.rect());
    return image;
}

} // namespace

// Traces the five AddData calls into three groups. The value 5 joins the first group, where entry
// 1 is still free; the value 7 finds entry 0 taken by 3 and opens a third group of the same name,
// which occurrence 1 then reads. The 8 fits into the existing second group.
TEST(Graph, GroupsStandInOrderOfFirstUseAndASecondValueTakesTheNextGroupOfItsName)
{
    CGraph graph;
    graph.SetLegend(0, QStringLiteral("初诊数"));
    graph.SetLegend(1, QStringLiteral("复诊数"));
    graph.AddData(QStringLiteral("张医生"), 0, 3);
    graph.AddData(QStringLiteral("李医生"), 1, 4);
    graph.AddData(QStringLiteral("张医生"), 1, 5);
    graph.AddData(QStringLiteral("张医生"), 0, 7);
    graph.AddData(QStringLiteral("李医生"), 0, 8);
    ASSERT_EQ(graph.GetGroupCount(), 3);
    EXPECT_EQ(graph.GetGroup(0)->GetLabel(), QStringLiteral("张医生"));
    EXPECT_EQ(graph.GetGroup(2)->GetLabel(), QStringLiteral("张医生"));
    EXPECT_EQ(graph.GetValue(QStringLiteral("张医生"), 0), 3);
    EXPECT_EQ(graph.GetValue(QStringLiteral("张医生"), 0, 1), 7);
    EXPECT_EQ(graph.GetValue(QStringLiteral("李医生"), 0), 8);
    EXPECT_EQ(graph.GetLegendIndex(QStringLiteral("复诊数")), 1);
    EXPECT_LT(graph.GetLegendIndex(QStringLiteral("挂号数")), 0);

    // The graph owns the series after AddSeries, so the test must not delete it.
    auto *series = new CGraphSeries;
    series->SetLabel(QStringLiteral("3月"));
    series->SetData(1, 9);
    graph.AddSeries(series);
    EXPECT_EQ(graph.GetValue(QStringLiteral("3月"), 1), 9);
    graph.RemoveAllData();
    EXPECT_EQ(graph.GetGroupCount(), 0);
    EXPECT_EQ(graph.GetLegendCount(), 2);   // the legend stays
}

// Runs one data set through all four types. Each has to leave enough pixels of both legend
// colours.
TEST(Graph, EveryTypeDrawsInTheLegendColours)
{
    const QColor red(255, 0, 0), green(0, 255, 0);
    for (int type : {CGraph::Bars, CGraph::Lines, CGraph::Bars3D, CGraph::Lines3D}) {
        // Adds the type number to the message of a failed check inside the loop.
        SCOPED_TRACE(type);
        CGraph graph;
        graph.SetGraphType(type);
        graph.SetGraphTitle(QStringLiteral("初复诊统计表"));
        graph.SetLegend(0, QStringLiteral("初诊数"));
        graph.SetColor(0, red);
        graph.SetLegend(1, QStringLiteral("复诊数"));
        graph.SetColor(1, green);
        graph.m_showValues = true;
        for (int day = 1; day <= 5; ++day) {
            // Red rises from 10 to 50 while green falls from 50 to 10, all within the axis of 0 to
            // 110.
            graph.AddData(QStringLiteral("2015-05-0%1").arg(day), 0, day * 10);
            graph.AddData(QStringLiteral("2015-05-0%1").arg(day), 1, 60 - day * 10);
        }
        graph.SetTickLimits(0, 110, 10);
        const QImage image = Draw(graph);
        // Only plain bars are filled with the exact colour. The other types shade or smooth it, so
        // they are counted by the dominant channel and against a lower limit.
        if (type == CGraph::Bars) {
            EXPECT_GT(CountPixels(image, red), 500);
            EXPECT_GT(CountPixels(image, green), 500);
        } else {
            EXPECT_GT(CountNear(image, red), 100);
            EXPECT_GT(CountNear(image, green), 100);
        }
    }
}

// Draws one bar of 50 on two axes and compares the blue areas: half the height at a maximum of
// 100, a quarter at 200. The tolerance of 0.1 leaves room for rounding to whole pixels.
TEST(Graph, TheValueAxisFollowsTheTickLimits)
{
    CGraph graph;
    graph.SetLegend(0, QStringLiteral("a"));
    graph.SetColor(0, Qt::blue);
    graph.AddData(QStringLiteral("x"), 0, 50);
    // Starts from -1, which none of the expected limits equals, so a value left unwritten fails
    // the comparison.
    int low = -1, high = -1, step = -1;
    graph.SetTickLimits(0, 100, 10);
    graph.GetTickLimits(&low, &high, &step);
    EXPECT_EQ(std::tuple(low, high, step), std::tuple(0, 100, 10));
    const int halfHigh = CountPixels(Draw(graph), Qt::blue);
    graph.SetTickLimits(0, 200, 20);
    const int quarterHigh = CountPixels(Draw(graph), Qt::blue);
    // The same bar on an axis twice as high is about half as tall.
    EXPECT_NEAR(double(quarterHigh) / halfHigh, 0.5, 0.1);
}
