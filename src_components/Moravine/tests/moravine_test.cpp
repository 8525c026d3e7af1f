// The tooth chart offscreen: quadrant strings in and out (and how they meet
// the FDI numbers), clicks at cell positions, double clicks, the arrow keys
// and the primary dentition, and what the pictures show.
#include "moravine.h"

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a fresh chart in a window of its own, and notices collects what the chart emits,
// in order. Tests either count the notices or look at the last one.
class MoravineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 200);
        chart = new CMoravine;
        // The id 77 must come back as idFrom in the notices.
        ASSERT_TRUE(chart->Create(10, 20, window.get(), 77));
        // Connected after Create, so the list starts with what the test itself causes.
        QObject::connect(chart, &CMoravine::moravineNotify, [this](const MORAVINE_NOTIFY &n) { notices.push_back(n); });
        window->show();
        // A widget has the focus only in the active window, and ClicksAtCellPositions checks
        // hasFocus.
        QApplication::setActiveWindow(window.get());
    }

    QStringList Dirty() const
    {
        QString a, b, c, d;
        chart->GetDirty(a, b, c, d);
        return {a, b, c, d};
    }

    // The event goes to the chart and not to the cell, because cells are transparent for the
    // mouse.
    void Click(int index)
    {
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, chart->CellRect(index).center());
    }

    void Key(Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(chart, key);
    }

    std::unique_ptr<QWidget> window;
    CMoravine *chart = nullptr;
    std::vector<MORAVINE_NOTIFY> notices;
};

// FDI tokens "*18*21" as the chart's quadrant strings: quadrant digits 1
// and 5 are A, 2 and 6 B, 4 and 8 C, 3 and 7 D.
QStringList QuadrantsOfTokens(const QString &tokens)
{
    // Swaps the last two quadrants, as the FDI numbers count lower left before lower right. Digit
    // 4 gives index 3 and so C; digit 7 gives (7 - 1) % 4 = 2 and so D.
    static constexpr int letterOf[] = {0, 1, 3, 2};
    QStringList quadrants(4);
    // A token is three characters long; an incomplete one at the end is skipped.
    for (qsizetype i = 0; i + 2 < tokens.size(); i += 3)
        quadrants[letterOf[(tokens.at(i + 1).digitValue() - 1) % 4]] += tokens.at(i + 2);
    return quadrants;
}

} // namespace

TEST_F(MoravineTest, QuadrantStringsRoundTrip)
{
    struct Case {
        QStringList in;
        QStringList out;
        std::vector<int> marked;
    } const cases[] = {
        {{"8", "", "", ""}, {"8", "", "", ""}, {0}},
        {{"12", "", "21", ""}, {"21", "", "21", ""}, {6, 7, 22, 23}},
        {{"", "81", "", "8765"}, {"", "18", "", "5678"}, {8, 15, 28, 29, 30, 31}},
        {{"9a0 1", "11", "", "x"}, {"1", "1", "", ""}, {7, 8}}, // out of range and repeated digits
        {{"", "", "", ""}, {"", "", "", ""}, {}},
    };
    // The cases share one chart without a reset, so each call must also remove the marks of the
    // case before. The empty last case shows that nothing is left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in.join(QLatin1Char(',')).toStdString());
        chart->SetDirty(c.in[0], c.in[1], c.in[2], c.in[3]);
        EXPECT_EQ(Dirty(), c.out);
        std::vector<int> marked;
        for (int i = 0; i < chart->GetCount(); ++i) {
            if (chart->GetDirty(i))
                marked.push_back(i);
        }
        EXPECT_EQ(marked, c.marked);
    }

    // The listed teeth become primary and the others permanent: A3 is position 5 and gets 0, its
    // neighbour A4 at position 4 gets 1.
    chart->SetAdult(QStringLiteral("321"), QString(), QStringLiteral("5"), QStringLiteral("1"), 0);
    QString a, b, c, d;
    chart->GetNoAdult(a, b, c, d);
    EXPECT_EQ(QStringList({a, b, c, d}), QStringList({"321", "", "5", "1"}));
    EXPECT_EQ(chart->GetAdult(5), 0);
    EXPECT_EQ(chart->GetAdult(4), 1);

    // The single-tooth overload adds to the present marks, which the last case left empty.
    // Quadrant E, tooth 9 and position 99 do not exist and must change nothing, so D3 alone
    // remains.
    chart->SetDirty(QStringLiteral("3"), QStringLiteral("D"), 1);
    chart->SetDirty(QStringLiteral("3"), QStringLiteral("E"), 1);
    chart->SetDirty(QStringLiteral("9"), QStringLiteral("A"), 1);
    chart->SetDirty(99, 1);
    EXPECT_EQ(Dirty(), QStringList({"", "", "", "3"}));
    EXPECT_EQ(chart->GetDirty(-1), 0);
}

TEST_F(MoravineTest, QuadrantStringsMeetTheFdiNumbers)
{
    const QString tokens = QStringLiteral("*18*11*21*28*48*41*31*38*13*25");
    const QStringList quadrants = QuadrantsOfTokens(tokens);
    chart->SetDirty(quadrants[0], quadrants[1], quadrants[2], quadrants[3]);

    QSet<QString> shown; // the FDI number each marked cell reports
    for (int i = 0; i < chart->GetCount(); ++i) {
        if (!chart->GetDirty(i))
            continue;
        // A click on the current position sends no notice, and the last notice would then belong
        // to another tooth. So the current position is moved away first, which already happens for
        // *18 at position 0, where the chart starts.
        if (chart->GetCurClick() == i)
            Click(i == 0 ? 1 : 0);
        Click(i);
        ASSERT_FALSE(notices.empty());
        shown.insert(QStringLiteral("*") + notices.back().fdi);
    }
    QSet<QString> expected;
    for (qsizetype i = 0; i < tokens.size(); i += 3)
        expected.insert(tokens.mid(i, 3));
    // Compared as sets, because the loop visits the teeth in chart order and not in token order.
    EXPECT_EQ(shown, expected);
}

TEST_F(MoravineTest, ClicksAtCellPositions)
{
    Click(9);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, CMoravine::CurrentMoved);
    EXPECT_EQ(notices[0].a, 0);
    EXPECT_EQ(notices[0].b, 9);
    EXPECT_EQ(notices[0].fdi, QStringLiteral("22"));
    EXPECT_EQ(notices[0].idFrom, 77);
    EXPECT_EQ(chart->GetCurClick(), 9);
    EXPECT_TRUE(chart->hasFocus());

    Click(9); // already current
    Click(25);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].fdi, QStringLiteral("32"));

    // From here on no click may have an effect: one on a hidden position, one between two cells
    // and one between the rows.
    chart->SetExist(30, 0);
    Click(30);
    // Cells are 30 pixels wide and start every 34, so two pixels past the right edge lies in the
    // gap of four.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(chart->CellRect(3).right() + 2, 30)); // between cells
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(100, 62));                           // on the middle line
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(chart->GetCurClick(), 25);

    // The upper cells are 57 pixels high and end at y = 60, and the lower ones start at 69, which
    // leaves y = 62 above free.
    EXPECT_EQ(chart->CellRect(0), QRect(2 + 2, 2 + 2, 30, 57));
    EXPECT_EQ(chart->CellRect(31), QRect(2 + 15 * 34 + 2, 2 + 67, 30, 53));
}

TEST_F(MoravineTest, DoubleClickTogglesTheMarkOfTheCurrentPosition)
{
    // Makes position 3 current beforehand, so that the double clicks report only the mark and no
    // move.
    Click(3);
    notices.clear();
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, chart->CellRect(3).center());
    QTest::mouseDClick(chart, Qt::LeftButton, Qt::NoModifier, chart->CellRect(3).center());
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, CMoravine::MarkToggled);
    EXPECT_EQ(notices[0].a, 1);
    EXPECT_EQ(notices[0].b, 3);
    EXPECT_EQ(notices[1].a, 0);
    EXPECT_EQ(chart->GetDirty(3), 0);
}

TEST_F(MoravineTest, ArrowKeysAndThePrimaryDentition)
{
    Click(2);
    Key(Qt::Key_Down);
    EXPECT_EQ(chart->GetCurClick(), 18);
    Key(Qt::Key_Up);
    EXPECT_EQ(chart->GetCurClick(), 2);
    // Two steps reach position 0; the other three must neither wrap round nor leave the chart.
    Key(Qt::Key_Left, 5);
    EXPECT_EQ(chart->GetCurClick(), 0) << "stays at the first position";
    Key(Qt::Key_Right, 15);
    EXPECT_EQ(chart->GetCurClick(), 15);
    Key(Qt::Key_Right);
    EXPECT_EQ(chart->GetCurClick(), 16) << "the bottom row follows the top row";

    Click(14);
    notices.clear();
    // Hides teeth 6-8, leaving positions 3-12 and 19-28. The current position 14 is among the
    // hidden ones, so the chart moves it to 4 by itself and sends no notice.
    chart->SetAdult(0);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(chart->GetCurClick(), 4);
    Click(12);
    Key(Qt::Key_Right);
    EXPECT_EQ(chart->GetCurClick(), 19) << "13 to 18 are hidden";
    Key(Qt::Key_Up);
    EXPECT_EQ(chart->GetCurClick(), 3);
    Key(Qt::Key_Left);
    EXPECT_EQ(chart->GetCurClick(), 3) << "0 to 2 are hidden";
    Key(Qt::Key_Down);
    EXPECT_EQ(chart->GetCurClick(), 19);
    // Position 19 is C5, and the primary lower right quadrant has the digit 8.
    EXPECT_EQ(notices.back().fdi, QStringLiteral("85"));
    Click(0); // hidden
    EXPECT_EQ(chart->GetCurClick(), 19);

    chart->SetAdult(1);
    EXPECT_EQ(chart->GetCurClick(), 19);
    Click(0);
    EXPECT_EQ(notices.back().fdi, QStringLiteral("18"));
    // The overload for one position changes its flag but does not hide it: tooth 8 can still be
    // clicked and reports its primary number. The click on 1 is needed because 0 is already
    // current.
    chart->SetAdult(0, 0);
    Click(1);
    Click(0);
    EXPECT_EQ(notices.back().fdi, QStringLiteral("58"));
}

TEST_F(MoravineTest, PicturesShowMarksRootsAndTheCurrentFrame)
{
    // Counts exact matches without the alpha byte. Smoothed edge pixels have mixed colours and do
    // not count, so the checks on drawn shapes use lower limits instead of exact numbers.
    const auto countPixels = [this](int index, QRgb colour) {
        const QImage image = chart->grab(chart->CellRect(index)).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == colour;
        }
        return count;
    };
    constexpr QRgb magenta = 0xFF78FF, grey = 0x969696, paleYellow = 0xF5E4A0;
    EXPECT_EQ(countPixels(20, magenta), 0);
    chart->SetDirty(20, 1);
    EXPECT_GT(countPixels(20, magenta), 50);
    EXPECT_GT(countPixels(20, grey), 20);
    EXPECT_EQ(countPixels(20, paleYellow), 0);
    chart->SetAdult(20, 0);
    EXPECT_GT(countPixels(20, paleYellow), 20);

    chart->SetExist(7, 0);
    EXPECT_EQ(countPixels(7, 0xFFFFFF), 30 * 57) << "a hidden position shows the white chart";

    // Taken before the marks are set, as the comparison for the last check.
    const QImage chartImage = chart->grab().toImage();
    const QRect upper = chart->CellRect(6), lower = chart->CellRect(22);
    // Upper crowns at the bottom of the picture, lower ones at the top.
    chart->SetDirty(6, 1);
    chart->SetDirty(22, 1);
    const QImage marked = chart->grab().toImage();
    // Row 44 lies in the upper incisor crown, and mirrored it is 52 - 44 = 8 in the lower one.
    EXPECT_EQ(marked.pixel(upper.center().x(), upper.top() + 44) & 0xFFFFFF, magenta);
    EXPECT_EQ(marked.pixel(lower.center().x(), lower.top() + 8) & 0xFFFFFF, magenta);
    EXPECT_NE(chartImage.pixel(upper.center().x(), upper.top() + 44) & 0xFFFFFF, magenta);
}
