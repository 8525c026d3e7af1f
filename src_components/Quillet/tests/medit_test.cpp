// The masked and date edits typed key by key, offscreen: the date mask's
// text and data, refused months and days, the editing keys, the mask
// syntax and its failures, the prompt, pasting and the data exchange.
#include "editdate.h"
#include "medit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives a date edit with synthetic key presses and mouse clicks, then compares its text, data and
// caret with the expected values. The fixture gives each test a fresh edit without a mask, so a
// test calls Init before it types, and calls it again on the same edit to start the next case.
// Type sends real key events through the widget, while some tests hand a character straight to
// OnChar. The last test does without the fixture and uses a plain CmEdit.
class MaskedEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        // The window is the parent and so owns the edit: the bare pointer must not be deleted and
        // is dead once window is reset.
        edit = new CEditDate(window.get());
        edit->setGeometry(10, 10, 200, 24);
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run.
    void Init(const char *mask = CEditDate::DateMask, const char *data = "")
    {
        ASSERT_TRUE(edit->Init(QString::fromUtf8(mask), QString::fromUtf8(data)));
    }

    // Sends one key per byte, so keys must be plain ASCII; a UTF-8 character would be split into
    // several keys.
    void Type(const char *keys)
    {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(edit, *k);
    }

    std::unique_ptr<QWidget> window;
    CEditDate *edit = nullptr;
};

} // namespace

TEST_F(MaskedEditTest, DateMaskShowsTheDataAndGivesItBack)
{
    struct Case {
        const char *data;
        const char *text;
        // Differs from data where a character was refused or found no place: the mask has eight
        // input positions, so the last two digits of "2024022912" are dropped.
        const char *back;
    } const cases[] = {
        {"20240229", "2024-02-29", "20240229"},
        {"1990", "1990-__-__", "1990"},
        {"3990", "_990-__-__", "990"}, // 3 is no year's first digit
        {"", "____-__-__", ""},
        {"2024022912", "2024-02-29", "20240229"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        Init(CEditDate::DateMask, c.data);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        // Prompts are not data, so a gap closes up: "_990-__-__" gives "990", and where the gap
        // was is lost.
        EXPECT_EQ(edit->GetData(), QString::fromUtf8(c.back));
        EXPECT_EQ(edit->Caret(), 0);
    }
}

TEST_F(MaskedEditTest, DateDigitsAreCheckedAsTheyAreTyped)
{
    // In "20230229" the final 9 completes the 29th of a February without one, so both day cells
    // are cleared and the caret returns to 8. 1900 is no leap year, being a century not divisible
    // by 400, while 2000 is. In "2023a-12" the caret already stands on 5 when the a and the '-'
    // arrive, so both are dropped and 12 fills the month.
    struct Case {
        const char *keys;
        const char *text;
        // Counts positions with the literals: 5 is the month's first digit, 8 the day's first, 10
        // one past the end.
        int caret;
        int refusals;
    } const cases[] = {
        {"20240229", "2024-02-29", 10, 0},
        {"20230229", "2023-02-__", 8, 1},  // the 2 of the day is cleared
        {"20230431", "2023-04-__", 8, 1},
        {"20230430", "2023-04-30", 10, 0},
        {"202313", "2023-__-__", 5, 1},    // caret back on the month's first digit
        {"202300", "2023-__-__", 5, 1},
        {"19000229", "1900-02-__", 8, 1},
        {"20000229", "2000-02-29", 10, 0},
        {"20231200", "2023-12-__", 8, 1},
        {"2023a-12", "2023-12-__", 8, 0},  // letters and literals typed at inputs are ignored
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        Init();
        // Made after Init and anew for each case, so it counts only the refusals caused by these
        // keys.
        QSignalSpy refused(edit, &CEditDate::dateRefused);
        Type(c.keys);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(edit->Caret(), c.caret);
        EXPECT_EQ(edit->cursorPosition(), c.caret);
        EXPECT_FALSE(edit->hasSelectedText());
        EXPECT_EQ(refused.size(), c.refusals);
    }
}

TEST_F(MaskedEditTest, ADigitTypedOverAnEarlierOneIsCheckedToo)
{
    Init(CEditDate::DateMask, "20240131");
    QTest::keyClick(edit, Qt::Key_End);
    // The caret goes 10, 9, 8, 6: the third step jumps the literal at 7 and lands on the month's
    // second digit.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Left);
    ASSERT_EQ(edit->Caret(), 6);
    QTest::keyClick(edit, '2'); // 2024-02-31
    // Rules out only the impossible date; which cells are cleared is left open here.
    EXPECT_NE(edit->GetData(), QStringLiteral("20240231"));
}

// A click into the untyped part starts at its first cell; a click among typed
// digits stays where it fell. The date typed then is taken whole.
TEST_F(MaskedEditTest, AClickIntoTheEmptyPartStartsAtItsFirstCell)
{
    struct Case {
        const char *data;
        // Counted in positions; 10 is the right end of the ten-character text.
        int clickedCell;   // where the mouse falls
        const char *typed;
        const char *back;
    } const cases[] = {
        {"", 6, "19850312", "19850312"},
        {"", 10, "19850312", "19850312"},
        {"1985", 8, "0312", "19850312"},
        {"19850312", 0, "2001", "20010312"},
    };
    for (const Case &c : cases) {
        Init(CEditDate::DateMask, c.data);
        const QFontMetrics metrics(edit->font());
        const int x = 4 + metrics.horizontalAdvance(edit->text().left(c.clickedCell));   // frame and margin
        edit->setCursorPosition(0);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
        // With "1985" loaded and a click at 8, the caret has to fall back to 5, or "0312" would
        // not complete the date.
        Type(c.typed);
        EXPECT_EQ(edit->GetData(), QString::fromUtf8(c.back)) << c.data << " clicked at " << c.clickedCell;
    }
}

TEST_F(MaskedEditTest, EditingKeys)
{
    // One Init serves the whole test: each step starts from the text and caret the one before left
    // behind.
    Init();
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Caret(), 0) << "Backspace at the first input position";
    EXPECT_EQ(edit->text(), QStringLiteral("____-__-__"));

    Type("2023");
    EXPECT_EQ(edit->Caret(), 5) << "the literal is stepped over";
    QTest::keyClick(edit, Qt::Key_Backspace); // clears the 3 before the literal
    EXPECT_EQ(edit->text(), QStringLiteral("202_-__-__"));
    EXPECT_EQ(edit->Caret(), 3);

    // The caret is on 3, so the first key restores the year and 0101 fills month and day.
    Type("30101");
    EXPECT_EQ(edit->text(), QStringLiteral("2023-01-01"));
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(edit->Caret(), 0);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Delete empties the cell and steps on; later digits keep their places instead of moving left.
    EXPECT_EQ(edit->text(), QStringLiteral("_023-01-01"));
    EXPECT_EQ(edit->Caret(), 1);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->Caret(), 0) << "no input position before the first";

    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->Caret(), 10);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->Caret(), 9);
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(edit->Caret(), 10) << "one past the last input position";
    Type("5");
    EXPECT_EQ(edit->text(), QStringLiteral("_023-01-01")) << "typing past the end is ignored";

    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Left);
    // Two steps left from 10 put the caret on 8, so the selection covers positions 0 to 7, both
    // literals included.
    QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("_023-01-"));
    QTest::keyClick(edit, Qt::Key_Delete);
    // Only input positions in the selection are emptied; the literals stay and the caret goes to
    // the selection's start.
    EXPECT_EQ(edit->text(), QStringLiteral("____-__-01"));
    EXPECT_EQ(edit->Caret(), 0);
}

TEST_F(MaskedEditTest, TypingOverTheWholeTextStartsAgain)
{
    Init(CEditDate::DateMask, "20240229");
    edit->selectAll();
    // The selection is cleared before the digit goes in, so nothing of the old date remains behind
    // the 1.
    Type("1");
    EXPECT_EQ(edit->text(), QStringLiteral("1___-__-__"));
    EXPECT_EQ(edit->Caret(), 1);

    QTest::mouseDClick(edit, Qt::LeftButton);
    EXPECT_EQ(edit->selectedText(), edit->text());
}

TEST_F(MaskedEditTest, PastedTextIsTypedThroughTheMask)
{
    Init();
    // The x comes when the caret is past the last position and is dropped.
    QApplication::clipboard()->setText(QStringLiteral("2024-02-29x"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("2024-02-29"));

    Init();
    // Each slash arrives after the caret has stepped over the '-', so it is ignored like any
    // character outside the set.
    QApplication::clipboard()->setText(QStringLiteral("2023/02/30"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("2023-02-__")) << "the impossible day is refused as if typed";
}

TEST_F(MaskedEditTest, MaskSyntax)
{
    struct Case {
        // C++ escapes are resolved first: the second case is the mask [\\x], an escaped backslash
        // and an x.
        const char *mask;
        const char *typed;    // each typed into a fresh control
        const char *accepted; // the ones the first input position takes
    } const cases[] = {
        {"[a-c\\-]", "abc-d", "abc-"},
        {"[\\\\x]", "\\x-", "\\x"},
        {"[0-9a-]", "5a-b", "5a-"},   // a range left open keeps its start and '-'
        {"[c-a]x", "abcx", ""},        // an empty range
        {"[\\a]", "a\\", "a"},         // the escape means nothing before a
        {"[x-\\\\]", "x\\", ""},       // x comes after the backslash
        {"[张李]", "张王", "张"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        QString accepted;
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            Init(c.mask);
            // The qualified call bypasses any override in CEditDate, so the mask alone decides. A
            // refused character leaves the data empty and adds nothing to accepted.
            edit->CmEdit::OnChar(ch.unicode());
            accepted += edit->GetData();
        }
        EXPECT_EQ(accepted, QString::fromUtf8(c.accepted));
    }
}

TEST_F(MaskedEditTest, BadMasksDisableTheControl)
{
    struct Case {
        const char *mask;
        // Tells the two failures apart: "[-a]" has sound brackets but a set opening with '-',
        // while the other masks have nested or unbalanced brackets.
        const char *text;
    } const cases[] = {
        {"[-a]", "SetValidChars failed."},
        {"[0-9][[a]]", "Init failed."},
        {"[0-9", "Init failed."},
        {"a]", "Init failed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        // A good mask first, so that the failing Init has an enabled, initialised control to shut
        // down.
        Init();
        EXPECT_FALSE(edit->Init(QString::fromUtf8(c.mask), QString()));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_FALSE(edit->IsInitialised());
        edit->OnChar(U'1');
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    }
    EXPECT_FALSE(edit->Init(QString(257, QLatin1Char('x')), QString())) << "at most 256 positions";
    // Exactly at the limit, and right after a failure: a good mask brings the control back, even
    // one made of literals only.
    EXPECT_TRUE(edit->Init(QString(256, QLatin1Char('x')), QString()));
}

TEST_F(MaskedEditTest, PromptAndDataExchange)
{
    EXPECT_FALSE(edit->SetPromptChar(QStringLiteral("ab")));
    EXPECT_FALSE(edit->SetPromptChar(QString()));
    EXPECT_TRUE(edit->SetPromptChar(QStringLiteral("*")));
    Init(CEditDate::DateMask, "1990");
    EXPECT_EQ(edit->text(), QStringLiteral("1990-**-**"));

    QString value = QStringLiteral("19870605");
    DDX_CmEdit(false, *edit, value);
    EXPECT_EQ(edit->text(), QStringLiteral("1987-06-05"));
    // Loading left the caret at 0, where Init had put it, so 20 overwrites the first two digits
    // and 1987 becomes 2087.
    Type("20");
    DDX_CmEdit(true, *edit, value);
    EXPECT_EQ(value, QStringLiteral("20870605"));
}

TEST(MaskedEdit, StartsDisabledAndTypesNothingBeforeInit)
{
    CmEdit edit;
    EXPECT_FALSE(edit.isEnabled());
    edit.OnChar(U'1');
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(CmEdit::GetRange(QStringLiteral("a"), QStringLiteral("e")), QStringLiteral("abcde"));
    EXPECT_EQ(CmEdit::GetRange(QStringLiteral("ab"), QStringLiteral("e")), QString());
}
