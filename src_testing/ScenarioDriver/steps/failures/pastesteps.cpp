// Ctrl+V and Shift+Insert with nothing on the clipboard, into the memo
// "治疗禁忌及提醒" of "患者信息": the program stays and the memo keeps its text.
#include "driver.h"
#include "stepparts.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Pastes from an empty clipboard with both shortcuts and fails if the memo's text differs
// afterwards. The memo is found by the title of the group box around it.
const QString kPasteForm = QStringLiteral("患者信息");

QPlainTextEdit *RemindMemo(CDriver &d)
{
    QWidget *form = d.findView(kPasteForm);
    const QList<QGroupBox *> boxes = form ? form->findChildren<QGroupBox *>() : QList<QGroupBox *>();
    for (QGroupBox *box : boxes) {
        if (box->title().trimmed() != QStringLiteral("治疗禁忌及提醒"))
            continue;
        // A box with the right title but no memo inside does not end the search; only running out
        // of boxes throws.
        if (auto *memo = box->findChild<QPlainTextEdit *>())
            return memo;
    }
    throw StepFailed(QStringLiteral("no memo 治疗禁忌及提醒 in ") + kPasteForm);
}

const StepRegistrar pasteNothing("paste an empty clipboard into 治疗禁忌及提醒 of 患者信息", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kPasteForm);
    s.waitFor(QStringLiteral("the form ") + kPasteForm, [](CDriver &d) { return d.findView(kPasteForm); });
    s.act([](CDriver &d) {
        QPlainTextEdit *memo = RemindMemo(d);
        const QString before = memo->toPlainText();
        // A QMimeData without formats stands for the empty clipboard, and the clipboard takes
        // ownership of it.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        memo->setFocus();
        // keyClick delivers the key before it returns, so the text can be compared right after
        // both shortcuts.
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
        d.note(memo->toPlainText());
        if (memo->toPlainText() != before)
            throw StepFailed(QStringLiteral("the memo changed on an empty paste"));
    });
});

} // namespace
