// An editor with a limit keeps at most that many characters however the text
// comes in; a memo cuts the tail of what was put in and keeps the cursor there.
#include "textlimit.h"
#include "pasteguard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// The two memo classes have no common base that offers their text and cursor calls, so each kind
// carries them as functions over a plain QWidget.
struct MemoKind {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QString(QWidget *)> text;
    std::function<QTextCursor(QWidget *)> cursor;
    std::function<void(QWidget *, const QTextCursor &)> setCursor;
    std::function<void(QWidget *, const QString &)> setText;
};

// The casts are unchecked: a kind's functions may only be given a widget that the same kind's make
// returned.
template <typename Memo>
MemoKind KindOf(const char *name)
{
    // These four characters are the starting text that the lengths and cursor positions in the
    // tests count from.
    return {name, [] { return std::make_unique<Memo>(QStringLiteral("牙龈出血")); },
            [](QWidget *w) { return static_cast<Memo *>(w)->toPlainText(); },
            [](QWidget *w) { return static_cast<Memo *>(w)->textCursor(); },
            [](QWidget *w, const QTextCursor &c) { static_cast<Memo *>(w)->setTextCursor(c); },
            [](QWidget *w, const QString &text) { static_cast<Memo *>(w)->setPlainText(text); }};
}

// Built before main runs, which is fine because it holds only functions; a widget made here would
// precede the QApplication.
const MemoKind kMemoKinds[] = {KindOf<QPlainTextEdit>("QPlainTextEdit"), KindOf<QTextEdit>("QTextEdit")};

// A memo of the kind with the limit, shown and focused as a user finds it.
std::unique_ptr<QWidget> ShownMemo(const MemoKind &kind, int limit)
{
    auto memo = kind.make();
    // Set after the text is in, so a limit of 3 meets a memo that already holds four characters.
    CTextLimit::Set(memo.get(), limit);
    memo->show();
    memo->setFocus();
    return memo;
}

// Sends one key press per character, so each one meets the limit separately: those that fit go in
// and the rest are refused.
void Type(QWidget *memo, const QString &typed)
{
    for (const QChar key : typed) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QApplication::sendEvent(memo, &press);
    }
}

// Goes through the real clipboard and Ctrl+V, so the text arrives as one insert and stays on the
// clipboard afterwards.
void Paste(QWidget *memo, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
}

// Commits the whole word in one input method event with no key press, a path that a check on keys
// alone would miss.
void Compose(QWidget *memo, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(memo, &commit);
}

struct LimitCase {
    const char *what;
    // Zero means no limit.
    int limit;
    int cursorAt;   // where the insert goes in "牙龈出血"; -1 the end
    std::function<void(QWidget *)> put;
    const char *shown;
    // Position in the resulting text, just behind the part of the insert that was kept.
    int cursorAfter;
};

// A worked row: "主诉：" pasted at 0 under a limit of 6 would make 4 + 3 = 7 characters. The one too
// many comes off the insert, not off the memo's end, so "主诉" stays before the old text and the
// cursor stands at 2. In the rows with limit 3 the memo starts one over: that alone cuts nothing,
// but further typing is refused.
const LimitCase kLimitCases[] = {
    {"keys at the end stop at the limit", 8, -1, [](QWidget *m) { Type(m, QStringLiteral("，已洁治两次")); },
     "牙龈出血，已洁治", 8},
    {"keys in the middle are refused, the end kept", 5, 2, [](QWidget *m) { Type(m, QStringLiteral("红肿")); },
     "牙龈红出血", 3},
    {"a paste keeps its head", 7, -1, [](QWidget *m) { Paste(m, QStringLiteral("左下六松动")); },
     "牙龈出血左下六", 7},
    {"a paste in the middle keeps the end", 6, 0, [](QWidget *m) { Paste(m, QStringLiteral("主诉：")); },
     "主诉牙龈出血", 2},
    {"a line break counts as one", 6, -1, [](QWidget *m) { Paste(m, QStringLiteral("\n复诊\n")); },
     "牙龈出血\n复", 6},
    {"a composed word is cut too", 6, -1, [](QWidget *m) { Compose(m, QStringLiteral("严重加剧")); },
     "牙龈出血严重", 6},
    {"within the limit nothing is cut", 40, -1, [](QWidget *m) { Paste(m, QStringLiteral("，左下六")); },
     "牙龈出血，左下六", 8},
    {"a text already longer loses only what is deleted", 3, -1,
     [](QWidget *m) { QTest::keyClick(m, Qt::Key_Backspace); }, "牙龈出", 3},
    {"a text already longer takes nothing more", 3, -1, [](QWidget *m) { Type(m, QStringLiteral("痛")); },
     "牙龈出血", 4},
    {"no limit", 0, -1, [](QWidget *m) { Type(m, QStringLiteral("，已洁治两次")); }, "牙龈出血，已洁治两次", 10},
};

class TextLimitTest : public ::testing::Test {
protected:
    // Runs before each test on the one application object, so Install is called repeatedly, and
    // qApp must exist by then.
    void SetUp() override { CPasteGuard::Install(*qApp); }
};

TEST_F(TextLimitTest, WhatIsPutInStopsAtTheLimitAndTheCursorStaysAtItsEnd)
{
    for (const MemoKind &kind : kMemoKinds) {
        for (const LimitCase &c : kLimitCases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
            // A new memo for each row, so no text, cursor or undo step carries over.
            auto memo = ShownMemo(kind, c.limit);
            QTextCursor cursor = kind.cursor(memo.get());
            cursor.setPosition(c.cursorAt < 0 ? kind.text(memo.get()).size() : c.cursorAt);
            // textCursor returns a copy; moving it has no effect on the memo until it is set back.
            kind.setCursor(memo.get(), cursor);
            c.put(memo.get());
            EXPECT_EQ(kind.text(memo.get()), QString::fromUtf8(c.shown));
            EXPECT_EQ(kind.cursor(memo.get()).position(), c.cursorAfter);
        }
    }
}

// The paste and its cut must form one undo step. Of "左下六松动" two characters fit and three are cut;
// with separate steps the first Ctrl+Z would only bring the cut tail back.
TEST_F(TextLimitTest, OneUndoTakesBackTheWholeCutPaste)
{
    for (const MemoKind &kind : kMemoKinds) {
        SCOPED_TRACE(kind.name);
        auto memo = ShownMemo(kind, 6);
        // A new memo's cursor stands at the start, so without this the paste would land before the
        // text.
        QTest::keyClick(memo.get(), Qt::Key_End, Qt::ControlModifier);
        Paste(memo.get(), QStringLiteral("左下六松动"));
        ASSERT_EQ(kind.text(memo.get()), QStringLiteral("牙龈出血左下"));
        QTest::keyClick(memo.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(kind.text(memo.get()), QStringLiteral("牙龈出血"));
    }
}

TEST_F(TextLimitTest, ASecondLimitReplacesTheFirstAndATextSetWholeIsCut)
{
    for (const MemoKind &kind : kMemoKinds) {
        SCOPED_TRACE(kind.name);
        auto memo = kind.make();
        CTextLimit::Set(memo.get(), 20);
        CTextLimit::Set(memo.get(), 3);
        EXPECT_EQ(CTextLimit::Of(memo.get()), 3);
        // Five characters fit the first limit of 20, so the cut to three shows that the second one
        // is in force, here on a memo that was never shown.
        kind.setText(memo.get(), QStringLiteral("冷热刺激痛"));
        EXPECT_EQ(kind.text(memo.get()), QStringLiteral("冷热刺"));
    }
}

TEST_F(TextLimitTest, AnEmptyClipboardStillPastesNothing)
{
    for (const MemoKind &kind : kMemoKinds) {
        SCOPED_TRACE(kind.name);
        auto memo = ShownMemo(kind, 5);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(memo.get(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(kind.text(memo.get()), QStringLiteral("牙龈出血"));
    }
}

// A paste cut at the limit says so where it happens, once, naming what was
// cut; a key typed at a memo's limit says nothing.
TEST_F(TextLimitTest, ACutPasteIsToldAtTheEditor)
{
    // A marker put in the tooltip beforehand: if it is still there after an action, nothing was
    // told.
    const QString untold = QStringLiteral("(nothing told)");
    for (const MemoKind &kind : kMemoKinds) {
        SCOPED_TRACE(kind.name);
        // The memo is full from the start, so all five pasted characters are cut, which is the
        // count the message names.
        auto memo = ShownMemo(kind, 4);
        QTest::keyClick(memo.get(), Qt::Key_End, Qt::ControlModifier);
        QToolTip::showText(QPoint(0, 0), untold);
        Type(memo.get(), QStringLiteral("红"));
        EXPECT_EQ(QToolTip::text(), untold);
        Paste(memo.get(), QStringLiteral("左下六松动"));
        EXPECT_EQ(kind.text(memo.get()), QStringLiteral("牙龈出血"));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("该栏最多保存4个字：超出的5个字已截去。"));
    }
    QLineEdit line;
    CTextLimit::Set(&line, 4);
    line.show();
    line.setFocus();
    // The memos' last message may still be showing, so the marker is set again before the line
    // edit is tried.
    QToolTip::showText(QPoint(0, 0), untold);
    Paste(&line, QStringLiteral("左下六牙松动"));
    EXPECT_EQ(line.text(), QStringLiteral("左下六牙"));
    // For a line edit the message gives the limit but no count of what was cut.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("该栏最多保存4个字：超出的部分已截去。"));
}

// A line edit and an editable combo take the limit as their own length.
TEST_F(TextLimitTest, LineEditsAndCombosTakeTheirOwnLength)
{
    QLineEdit line;
    QComboBox editable;
    editable.setEditable(true);
    for (QWidget *editor : {static_cast<QWidget *>(&line), static_cast<QWidget *>(&editable)}) {
        SCOPED_TRACE(editor->metaObject()->className());
        CTextLimit::Set(editor, 4);
        EXPECT_EQ(CTextLimit::Of(editor), 4);
        // The limit is set on and read from the combo itself, but the keys must go to the line
        // edit inside it.
        QLineEdit *text = qobject_cast<QLineEdit *>(editor) ? &line : editable.lineEdit();
        text->setFocus();
        Type(text, QStringLiteral("左下六牙松动"));
        EXPECT_EQ(text->text(), QStringLiteral("左下六牙"));
        // Setting zero lifts the limit again.
        CTextLimit::Set(editor, 0);
        EXPECT_EQ(CTextLimit::Of(editor), 0);
    }
    // A widget that is no editor ignores the limit and reports zero, as does a null pointer.
    QWidget plain;
    CTextLimit::Set(&plain, 5);
    EXPECT_EQ(CTextLimit::Of(&plain), 0);
    EXPECT_EQ(CTextLimit::Of(nullptr), 0);
}

} // namespace
