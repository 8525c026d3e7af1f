// The tooth picker offscreen: every cell gives its FDI token, clicks pick
// and drop teeth (single mode replaces), dragging picks every tooth entered,
// the cell under a point, the size that fits, and what the painting shows.
#include "trevassa.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TrevassaTest : public ::testing::Test
{
protected:
    void Make(bool permanent, bool single = false)
    {
        // Make can be called again within a test: window, picker and counts all start anew, so
        // counts holds only the notices of the latest picker.
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        counts.clear();
        picker = new CTrevassa;
        picker->Create(QRect(10, 10, 160, 50), window.get(), 5, 110, permanent, single);
        // GetAutoSize and the point table below rely on these 8 by 16 cells.
        picker->SetCellSize(QSize(8, 16)); // the same cells whatever fonts are installed
        // The checks run on each notice, with 5 the id given to Create. The value kept is the
        // number of teeth picked after the change, as the expected lists show.
        QObject::connect(picker, &CTrevassa::trevassaNotify, [this](const TREVASSA_NOTIFY &n) {
            EXPECT_EQ(n.code, CTrevassa::SelectionChanged);
            EXPECT_EQ(n.idFrom, 5);
            counts.push_back(n.value);
        });
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // Widget coordinates of the middle of a drawn cell.
    QPoint Middle(int quadrant, int tooth) const
    {
        // CellRect counts from the client area, while mouse events count from the widget's corner,
        // hence the shift.
        return picker->CellRect(quadrant, tooth).center() + picker->ClientRect().topLeft();
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        // A move has no button of its own; buttons tells whether one is held, which is what
        // separates dragging from hovering. sendEvent returns after the picker has handled the
        // event, so results can be checked at once.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, picker->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(picker, &event);
    }

    void Click(int quadrant, int tooth)
    {
        // Moves there without a button first, so that the press finds the pointer in the cell and
        // the trip isn't a drag.
        Mouse(QEvent::MouseMove, Middle(quadrant, tooth), Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, Middle(quadrant, tooth), Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Middle(quadrant, tooth), Qt::NoButton);
    }

    std::unique_ptr<QWidget> window;
    CTrevassa *picker = nullptr;
    std::vector<unsigned> counts;
};

} // namespace

TEST_F(TrevassaTest, EveryCellGivesItsFdiToken)
{
    for (const bool permanent : {true, false}) {
        Make(permanent);
        const int teeth = picker->TeethPerQuadrant();
        QString expected;
        for (int quadrant = 1; quadrant <= 4; ++quadrant) {
            for (int tooth = 1; tooth <= teeth; ++tooth) {
                Click(quadrant, tooth);
                // The first digit is the quadrant for permanent teeth and quadrant + 4 otherwise:
                // quadrant 1, tooth 5 gives *15 or *55.
                expected += QStringLiteral("*%1%2").arg(permanent ? quadrant : quadrant + 4).arg(tooth);
            }
        }
        EXPECT_EQ(picker->GetPos(), expected);
        EXPECT_EQ(counts.back(), unsigned(4 * teeth));
    }
}

TEST_F(TrevassaTest, ClicksPickAndDropTeeth)
{
    Make(true);
    // The leftmost cell of the top row is upper right tooth 8.
    Mouse(QEvent::MouseMove, picker->ClientRect().topLeft() + QPoint(3 + 4, 2 + 8), Qt::NoButton);
    // No release is sent before the check: the press alone must pick the tooth. Client point (7,
    // 10) lies in the cell that covers x 2 to 9 and y 2 to 17.
    Mouse(QEvent::MouseButtonPress, picker->ClientRect().topLeft() + QPoint(3 + 4, 2 + 8), Qt::LeftButton);
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*18"));
    Click(1, 8);
    EXPECT_EQ(picker->GetPos(), QString());
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 0}));

    Make(false);
    Click(1, 5);
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*55"));

    Make(true, true);
    Click(1, 1);
    Click(2, 1);
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*21")) << "single mode keeps one tooth";
    Click(2, 1);
    EXPECT_EQ(picker->GetPos(), QString());
    // Replacing a tooth is one notice with value 1, not a drop and a pick; the last click leaves
    // none.
    EXPECT_EQ(counts, (std::vector<unsigned>{1, 1, 0}));
}

TEST_F(TrevassaTest, DraggingPicksEveryToothEntered)
{
    Make(true);
    Mouse(QEvent::MouseMove, Middle(2, 1), Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, Middle(2, 1), Qt::LeftButton);
    for (int tooth = 2; tooth <= 4; ++tooth)
        Mouse(QEvent::MouseMove, Middle(2, tooth), Qt::LeftButton);
    // The centre of an 8 wide cell is at offset 3, so one pixel on is still inside it.
    Mouse(QEvent::MouseMove, Middle(2, 4) + QPoint(1, 0), Qt::LeftButton); // same cell: nothing
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*21*22*23*24"));
    Mouse(QEvent::MouseMove, Middle(2, 3), Qt::LeftButton); // entered again: dropped
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*21*22*24"));
    Mouse(QEvent::MouseButtonRelease, Middle(2, 3), Qt::NoButton);
    Mouse(QEvent::MouseMove, Middle(3, 3), Qt::NoButton);
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*21*22*24")) << "moving without the button picks nothing";
}

TEST_F(TrevassaTest, CellUnderAPointAndTheSizeThatFits)
{
    Make(true);
    // Sixteen cells of 8 and the 2 wide midline make 130, and 7 more give 137; two rows of 16 and
    // 7 give 39.
    EXPECT_EQ(picker->GetAutoSize(), QSize(137, 39));
    struct Case {
        QPoint point; // client coordinates
        int quadrant;
        int tooth;
    } const cases[] = {
        // Cells as drawn: tooth 8 of quadrant 1 at x 0-7, tooth 1 at 56-63,
        // the midline at 64, quadrant 2 tooth 1 at 66-73, tooth 8 at 122-129.
        {{2 + 0, 2}, 1, 8},        {{2 + 7, 2 + 15}, 1, 8},   {{2 + 8, 2}, 1, 7},
        {{2 + 63, 2}, 1, 1},       {{2 + 64, 2}, 2, 1},       {{2 + 73, 2}, 2, 1},
        {{2 + 74, 2}, 2, 2},       {{2 + 129, 2 + 20}, 3, 8}, {{2 + 1, 2 + 31}, 4, 8},
        {{1, 5}, -1, -1},          {{2 + 131, 5}, -1, -1},    {{5, 2 + 33}, -1, -1},
    };
    for (const Case &c : cases) {
        // Both start at 0, which no case expects, so a call that left them unset would fail.
        int tooth = 0, quadrant = 0;
        picker->GetColRow(c.point, tooth, quadrant);
        EXPECT_EQ(quadrant, c.quadrant) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(tooth, c.tooth) << c.point.x() << "," << c.point.y();
    }
    EXPECT_FALSE(picker->ConvertPos(1, 9));
    EXPECT_FALSE(picker->ConvertPos(0, 1));
    EXPECT_FALSE(picker->ConvertPos(5, 1));
    EXPECT_TRUE(counts.empty());

    Make(false);
    // Five teeth per quadrant are six cells fewer across, and 137 - 6 * 8 = 89; the height is the
    // same.
    EXPECT_EQ(picker->GetAutoSize(), QSize(89, 39));
    EXPECT_FALSE(picker->ConvertPos(1, 6));
}

TEST_F(TrevassaTest, PaintingShowsPickedTeethAndTheHoverCell)
{
    Make(true);
    picker->SetPos(QStringLiteral("*11*21"));
    EXPECT_EQ(picker->GetPos(), QStringLiteral("*11*21"));
    EXPECT_TRUE(counts.empty()) << "SetPos does not notify";

    const auto count = [this](int quadrant, int tooth, QRgb colour) {
        const QRect cell = picker->CellRect(quadrant, tooth).translated(picker->ClientRect().topLeft());
        // grab paints just this cell into an image; the mask below drops alpha so that plain RGB
        // values compare.
        const QImage image = picker->grab(cell).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == colour;
        }
        return n;
    };
    EXPECT_GT(count(1, 1, 0x000000), 0);
    EXPECT_GT(count(2, 1, 0x000000), 0);
    EXPECT_EQ(count(1, 2, 0x000000), 0);
    EXPECT_GT(count(1, 2, CTrevassa::UnpickedColour), 0);

    const QRgb highlight = picker->palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    Mouse(QEvent::MouseMove, Middle(1, 1), Qt::NoButton);
    // An 8 by 16 cell has 128 pixels, so more than 10 asks for a real patch of the colour, not a
    // stray dot.
    EXPECT_GT(count(1, 1, highlight), 10);
    EXPECT_GT(count(1, 1, CTrevassa::PickedHoverColour), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picker, &leave);
    EXPECT_EQ(count(1, 1, highlight), 0) << "leaving clears the hover cell";
}
