// A paste into a memo while the clipboard is empty is dropped (Qt's text
// control would end the program); with text on the clipboard it pastes.
#include "pasteguard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

struct PasteKey {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const PasteKey kPasteKeys[] = {
    {"Ctrl+V", Qt::Key_V, Qt::ControlModifier},
    {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
};

using EditMaker = std::function<std::unique_ptr<QWidget>()>;

struct EditKind {
    const char *name;
    EditMaker make;
    std::function<QString(QWidget *)> text;
};

const EditKind kEditKinds[] = {
    {"QPlainTextEdit", [] { return std::make_unique<QPlainTextEdit>(QStringLiteral("治疗禁忌")); },
     [](QWidget *w) { return static_cast<QPlainTextEdit *>(w)->toPlainText(); }},
    {"QTextEdit", [] { return std::make_unique<QTextEdit>(QStringLiteral("治疗禁忌")); },
     [](QWidget *w) { return static_cast<QTextEdit *>(w)->toPlainText(); }},
};

void EmptyTheClipboard()
{
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->formats().isEmpty());
}

// The memo's text after the paste keys at its end.
QString PastedText(const EditKind &kind, const PasteKey &paste)
{
    auto edit = kind.make();
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit.get(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit.get(), paste.key, paste.modifiers);
    return kind.text(edit.get());
}

class PasteGuardTest : public ::testing::Test {
protected:
    void SetUp() override { CPasteGuard::Install(*qApp); }
};

TEST_F(PasteGuardTest, EmptyClipboardPasteKeysLeaveEveryMemoAsItWas)
{
    EmptyTheClipboard();
    for (const auto &kind : kEditKinds) {
        for (const auto &paste : kPasteKeys) {
            SCOPED_TRACE(std::string(kind.name) + " " + paste.name);
            EXPECT_EQ(PastedText(kind, paste), QStringLiteral("治疗禁忌"));
        }
    }
}

TEST_F(PasteGuardTest, EmptyDropOnTheViewportIsRefused)
{
    QPlainTextEdit edit(QStringLiteral("治疗禁忌"));
    edit.show();
    QMimeData nothing;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &nothing, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.viewport(), &drop);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("治疗禁忌"));
}

TEST_F(PasteGuardTest, ContextMenuPasteIsOffWhileTheClipboardIsEmpty)
{
    EmptyTheClipboard();
    QPlainTextEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
    ASSERT_NE(paste, nullptr);
    EXPECT_FALSE(paste->isEnabled());
}

TEST_F(PasteGuardTest, TextOnTheClipboardStillPastes)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("青霉素过敏"));
    for (const auto &kind : kEditKinds) {
        for (const auto &paste : kPasteKeys) {
            SCOPED_TRACE(std::string(kind.name) + " " + paste.name);
            EXPECT_EQ(PastedText(kind, paste), QStringLiteral("治疗禁忌青霉素过敏"));
        }
    }
}

TEST_F(PasteGuardTest, InstallingTwiceKeepsOneGuard)
{
    EXPECT_EQ(CPasteGuard::Install(*qApp), CPasteGuard::Install(*qApp));
}

} // namespace
