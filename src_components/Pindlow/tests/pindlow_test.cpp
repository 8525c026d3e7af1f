// The search edit as the user meets it, offscreen: typing shows and hides
// the result list, the 84-record limit and its counter, choosing by Enter
// and click, moving the current entry, placement near the window's edges,
// the columns of a row, own-list editing and Assign.
#include "pindlow.h"
#include "searchlist.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with a new window and an edit without records, searching fields 2 and 3.
class PindlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 800, 600);
        edit = new CPindlow;
        // The number 1201 comes back as the first argument of pindlowSelect.
        edit->Create(QRect(10, 10, 120, 22), window.get(), 1201);
        edit->SetSearchOrder(QStringLiteral("2|3"));
        edit->SetWidthString(QStringLiteral("40|60|80"));
        window->show();
        // A widget only becomes the application's focus widget in the active window, and one test
        // asks for exactly that.
        QApplication::setActiveWindow(window.get());
        edit->setFocus();
    }

    CSearchList *List() const { return edit->ResultList(); }
    // The pointer is tested first, so this also answers while there is no list.
    bool ListShown() const { return List() && List()->isVisible(); }

    // The keys go straight to the edit even while the list is open, and add to the text already
    // there.
    void Type(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(edit, *k);
    }

    // The button state is empty for a move, so the list sees a hover and not a drag. The event is
    // delivered before the call returns, so its effect can be checked at once.
    void MouseTo(QWidget *target, QEvent::Type type, QPoint at)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::unique_ptr<QWidget> window;
    CPindlow *edit = nullptr;
};

} // namespace

TEST_F(PindlowTest, TypingShowsListAndDeletingTheLastCharacterHidesIt)
{
    edit->AddString(QStringLiteral("1|zs|张三"));
    Type("z");
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(List()->Entries(), QStringList{QStringLiteral("1|zs|张三")});
    EXPECT_EQ(List()->CurrentIndex(), 0);

    QTest::keyClick(List(), Qt::Key_Backspace); // the list passes it on to the edit
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_FALSE(ListShown());
    // The focus must be in the edit once the list is gone, or further typing would be lost.
    EXPECT_EQ(QApplication::focusWidget(), edit);

    Type("q"); // no match: the list shows empty
    EXPECT_TRUE(ListShown());
    EXPECT_EQ(List()->CounterText(), QStringLiteral("0/0"));
    QTest::keyClick(List(), Qt::Key_Escape);
    EXPECT_FALSE(ListShown());
    // Escape closes the list only and keeps the typed text.
    EXPECT_EQ(edit->text(), QStringLiteral("q"));
}

TEST_F(PindlowTest, DefaultHeightListsAtMost84AndTheCounterReadsOneOf84)
{
    EXPECT_EQ(CPindlow::MaxMatches(300), 83);
    // arg() fills both places of %1, so record 83 reads "83|Wang83".
    for (int i = 0; i < 300; ++i)
        edit->AddString(QStringLiteral("%1|Wang%1").arg(i));
    Type("WA");
    ASSERT_TRUE(ListShown());
    EXPECT_EQ(List()->Entries().size(), 84);
    // All records are prefix hits, so the search stops after records 0 to 83. Prefix hits are
    // listed in reverse, which puts record 83 first.
    EXPECT_EQ(List()->Entries().first(), QStringLiteral("83|Wang83"));
    EXPECT_EQ(List()->CounterText(), QStringLiteral("1/84"));
}

TEST_F(PindlowTest, EnterAndClickHandBackTheReturnField)
{
    // The spaces at the end of the last field are there to be removed, as the expected text below
    // has none.
    edit->AddString(QStringLiteral("0|A001|zs|张三|00000000000000000000000000000001   "));
    edit->AddString(QStringLiteral("0|A002|zsf|张三丰|00000000000000000000000000000002   "));
    edit->SetNumOfReturn(5);
    QSignalSpy chosen(edit, &CPindlow::pindlowSelect);

    Type("zs");
    ASSERT_TRUE(ListShown());
    // Both records begin with "zs" in field 3, so the reversed order lists A002 first. One step
    // down reaches A001, whose key ends in 1.
    QTest::keyClick(List(), Qt::Key_Down);
    QTest::keyClick(List(), Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1201);
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("00000000000000000000000000000001"));
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(edit->text(), QStringLiteral("zs")) << "the control leaves its text alone";

    // The text is now "zsf", which leaves A002 as the only entry in row 0.
    Type("f");
    ASSERT_TRUE(ListShown());
    const QPoint row0(20, CSearchList::FirstRowTop + 5);
    MouseTo(List(), QEvent::MouseMove, row0);
    // The press alone chooses the entry, without a release.
    MouseTo(List(), QEvent::MouseButtonPress, row0);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(1).toString(), QStringLiteral("00000000000000000000000000000002"));
}

TEST_F(PindlowTest, ArrowsScrollAndTheMousePicksRows)
{
    // The second field is padded to two digits, from x00 to x19, so a single "x" is a prefix hit
    // in all twenty.
    for (int i = 0; i < 20; ++i)
        edit->AddString(QStringLiteral("%1|x%2").arg(i).arg(i, 2, 10, QLatin1Char('0')));
    Type("x");
    ASSERT_TRUE(ListShown());
    QTest::keyClick(List(), Qt::Key_Up); // at the top: nothing
    EXPECT_EQ(List()->CurrentIndex(), 0);

    // 300 px hold 15 rows; the 16th entry scrolls the list by one.
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->CurrentIndex(), 14);
    EXPECT_EQ(List()->FirstVisible(), 0);
    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->CurrentIndex(), 15);
    EXPECT_EQ(List()->FirstVisible(), 1);
    // Ten steps from entry 15 would lead to 25, but the list ends at 19.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(List()->CurrentIndex(), 19) << "stays on the last entry";
    EXPECT_EQ(List()->CounterText(), QStringLiteral("20/20"));

    // Nineteen steps are exactly enough to get from the last entry back to the first, and the view
    // must scroll back with them.
    for (int i = 0; i < 19; ++i)
        QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(List()->CurrentIndex(), 0);
    EXPECT_EQ(List()->FirstVisible(), 0);

    MouseTo(List(), QEvent::MouseMove, QPoint(30, CSearchList::FirstRowTop + 3 * CSearchList::RowHeight + 1));
    EXPECT_EQ(List()->CurrentIndex(), 3);
    edit->RemoveAll();
    edit->AddString(QStringLiteral("1|x1"));
    // The edit still holds "x", so the text becomes "x1" and matches the one record left.
    Type("1");
    MouseTo(List(), QEvent::MouseMove, QPoint(30, CSearchList::FirstRowTop + 4 * CSearchList::RowHeight));
    EXPECT_EQ(List()->CurrentIndex(), -1) << "below the last entry";
    // The counter goes on reading 1 although no entry is current.
    EXPECT_EQ(List()->CounterText(), QStringLiteral("1/1"));
}

// The list goes one pixel below the edit, so an edit at 10 with height 22 gives 10 + 22 + 1 = 33.
// Too far right, it ends one pixel short of the window's edge: 800 - 1 - 250 = 549. Too low, it
// goes above: 500 - 1 - 300 = 199.
TEST(PindlowPlacement, ListShiftsLeftOrOpensAboveNearTheEdges)
{
    const QRect main(0, 0, 800, 600);
    const QSize list(250, 300);
    struct Case {
        const char *name;
        QRect edit;
        QPoint topLeft;
    } const cases[] = {
        {"room right and below", QRect(10, 10, 120, 22), QPoint(10, 33)},
        {"near the right edge", QRect(600, 10, 120, 22), QPoint(800 - 1 - 250, 33)},
        {"exactly the list width left", QRect(550, 10, 120, 22), QPoint(800 - 1 - 250, 33)},
        {"near the bottom", QRect(10, 500, 120, 22), QPoint(10, 500 - 1 - 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSearchList::Placement(c.edit, main, list), QRect(c.topLeft, list));
    }
}

TEST_F(PindlowTest, ListOpensAboveAnEditNearTheWindowBottom)
{
    edit->move(10, 560);
    edit->AddString(QStringLiteral("1|ab"));
    Type("a");
    ASSERT_TRUE(ListShown());
    const QRect editOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
    // QRect::bottom() is the last row inside the rectangle, so a difference of 2 leaves one free
    // pixel between list and edit.
    EXPECT_EQ(List()->geometry().bottom(), editOnScreen.top() - 2);
}

// A column of width 1 or 0 gets no cell but still takes up its width. The first cell starts two
// pixels into the row at 3, and "c" follows at 3 + 40 + 1 = 44.
TEST(PindlowRow, ColumnsFollowTheWidths)
{
    const int widths[] = {40, 1, 80, 0, 50};
    const QRect row(1, 2, 248, 18);
    const QList<CSearchList::Cell> cells = CSearchList::RowCells(RecordSearch::Fields(QStringLiteral("a|b|c|d")), widths, 5, row);
    ASSERT_EQ(cells.size(), 2);
    EXPECT_EQ(cells.at(0).rect, QRect(3, 2, 40, 18));
    EXPECT_EQ(cells.at(0).text, QStringLiteral("a"));
    EXPECT_EQ(cells.at(1).rect, QRect(44, 2, 80, 18));
    EXPECT_EQ(cells.at(1).text, QStringLiteral("c"));

    const QList<CSearchList::Cell> single = CSearchList::RowCells(RecordSearch::Fields(QStringLiteral("only")), widths, 5, row);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single.at(0).text, QStringLiteral("only"));
}

TEST_F(PindlowTest, OwnListEditing)
{
    edit->AddString(QStringLiteral("1|k|first"));
    edit->AddString(QStringLiteral("2|k|second"));
    // Only the first record with "k" in field 2 goes, as the next call still finds the second one.
    EXPECT_TRUE(edit->RemoveString(QStringLiteral("k"), 2));
    EXPECT_TRUE(edit->ModifyString(QStringLiteral("2|k|changed"), QStringLiteral("k"), 2));
    EXPECT_FALSE(edit->ModifyString(QStringLiteral("x"), QStringLiteral("K"), 2)) << "case counts";
    Type("ch");
    EXPECT_EQ(List()->Entries(), QStringList{QStringLiteral("2|k|changed")});
    EXPECT_TRUE(edit->RemoveString(QStringLiteral("k"), 2));
    EXPECT_FALSE(edit->RemoveString(QStringLiteral("k"), 2));

    // "short" has no field 2, so the walk stops there and never reaches "3|k".
    edit->AddString(QStringLiteral("short"));
    edit->AddString(QStringLiteral("3|k"));
    EXPECT_FALSE(edit->RemoveString(QStringLiteral("k"), 2)) << "a shorter record ends the walk";

    // The length is given because a plain C string would end at the first NUL and lose the end
    // mark of the block.
    const QByteArray block("1|k\0\0", 5);
    edit->Assign(block.constData());
    // "short" was in the own list a moment ago, but with a block assigned it is no longer found.
    EXPECT_FALSE(edit->RemoveString(QStringLiteral("short"), 1));
}

TEST_F(PindlowTest, AssignSearchesTheOtherControlsSources)
{
    auto other = std::make_unique<CPindlow>();
    other->SetSearchOrder(QStringLiteral("3"));
    other->AddString(QStringLiteral("o|x|own"));
    edit->Assign(other.get());
    Type("ow");
    EXPECT_EQ(List()->Entries(), QStringList{QStringLiteral("o|x|own")});

    const QByteArray block = QByteArrayLiteral("b|x|owl") + '\0' + '\0';
    other->Assign(block.constData());
    // Assigned anew after the other control has changed from its own list to a block.
    edit->Assign(other.get());
    Type("l");
    EXPECT_EQ(List()->Entries(), QStringList{QStringLiteral("b|x|owl")});

    // The cast picks the overload for a text block, as a bare nullptr would fit both pointer
    // overloads.
    edit->Assign(static_cast<const char *>(nullptr));
    other.reset(); // its list is gone: the edit falls back to its own
    edit->AddString(QStringLiteral("m|x|owl2"));
    Type("2");
    EXPECT_EQ(List()->Entries(), QStringList{QStringLiteral("m|x|owl2")});
}
