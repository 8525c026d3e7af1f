// The print service offers its settings button to a user with the right,
// and its format designer "打印配置" moves a format's margin.
#include "driver.h"
#include "stepparts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Checks that the setup menu offers the print settings, then sets one receipt format's left margin
// to 20 mm by two routes: the page setup dialog and the ruler. Both routes start with
// OpenReceiptFormat, save the format and close the view again. The ruler step also exports the
// saved format and imports it back; AnswerFileDialog serves both file dialogs.
const QString kDesigner = QStringLiteral("打印配置");
const QString kReceiptFormat = QStringLiteral("收费收据-标准");

// Export and import use this one path beside the program, so the import reads the file the export
// wrote.
QString PackagePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/收费收据-标准.sgp");
}

// Leaves the view open with the receipt format chosen; the caller closes it with CloseView.
void OpenReceiptFormat(Step &s)
{
    OpenFromMenu(s, QStringLiteral("设置"), QStringLiteral("打印设置"));
    s.waitFor(QStringLiteral("the view 打印配置"), [](CDriver &d) { return d.findView(kDesigner) != nullptr; });
    s.act([](CDriver &d) {
        QWidget *view = d.findView(kDesigner);
        d.choose(d.child<QComboBox>(view, "kindList"), QStringLiteral("收费收据"));
        d.choose(d.child<QComboBox>(view, "formatList"), kReceiptFormat);
    });
}

// Qt's own file dialog: the package's path put into its name field (typing
// would open the name completer over the buttons), then accepted.
void AnswerFileDialog(Step &s, const QString &what)
{
    s.waitFor(what, [](CDriver &d) {
        // Without a modal file dialog all three pointers are null and the wait goes on.
        auto *dialog = qobject_cast<QFileDialog *>(d.modal());
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
        if (!name || !buttons)
            return false;
        name->setText(PackagePath());
        QPushButton *save = buttons->button(QDialogButtonBox::Save);
        // The button box returns null for a button it does not have, so a dialog without Save is
        // answered with Open.
        d.clickLater(save ? save : buttons->button(QDialogButtonBox::Open));
        return true;
    });
}

// A user's drag of the left-margin mark: pressed, moved past the goal and
// back, released at millimetres from the page's left edge.
void DragLeftMargin(QWidget *ruler, int millimetres)
{
    // The ruler publishes the mark's position and the pixel of the page's left edge as properties,
    // so the drag needs no knowledge of how it is painted.
    const QPoint mark = ruler->property("marginMark").toPoint();
    const int zero = ruler->property("zeroOffset").toInt();
    // Converts millimetres to pixels by the ruler's own scale, dividing last so that rounding
    // happens only once. At 96 dpi, 20 mm gives 20 * 48 * 96 / 1440 = 64 pixels right of zero, and
    // the overshoot to 30 mm gives 96.
    const auto at = [&](int mm) { return QPoint(zero + mm * 48 * ruler->logicalDpiX() / 1440, mark.y()); };
    QTest::mousePress(ruler, Qt::LeftButton, {}, mark);
    QTest::mouseMove(ruler, at(millimetres + 10));
    QTest::mouseMove(ruler, at(millimetres));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, at(millimetres));
}

const StepRegistrar printSetup("the setup menu offers 打印设置", [](Step &s) {
    s.act([](CDriver &d) { d.barClickLater(QStringLiteral("设置")); });
    s.waitFor(QStringLiteral("the button 打印设置"), [](CDriver &d) { return d.barShows(QStringLiteral("打印设置")); });
});

// Qt's own page setup dialog: its unit list starts with millimetres.
const StepRegistrar designerMargin("set the left margin of 收费收据's format to 20 mm in 页面设置 of 打印配置", [](Step &s) {
    OpenReceiptFormat(s);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kDesigner), QStringLiteral("页面设置"))); });
    s.waitFor(QStringLiteral("the page setup dialog"), [](CDriver &d) {
        QWidget *dialog = d.modal();
        auto *left = dialog ? dialog->findChild<QDoubleSpinBox *>(QStringLiteral("leftMargin")) : nullptr;
        auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>() : nullptr;
        if (!left || !buttons)
            return false;
        // The unit is set before the number, because the 20 typed next counts in whichever unit is
        // selected.
        if (auto *unit = dialog->findChild<QComboBox *>(QStringLiteral("unitCombo")))
            unit->setCurrentIndex(0);
        d.type(left, QStringLiteral("20"));
        d.clickLater(buttons->button(QDialogButtonBox::Ok));
        return true;
    });
    // The save button becoming enabled shows that the new margin has reached the designer; saving
    // earlier would find it disabled.
    s.waitFor(QStringLiteral("保存格式 enabled"), [](CDriver &d) {
        return d.button(d.findView(kDesigner), QStringLiteral("保存格式"))->isEnabled();
    });
    s.act([](CDriver &d) {
        QWidget *view = d.findView(kDesigner);
        d.click(d.button(view, QStringLiteral("保存格式")));
        d.screenshot(QStringLiteral("print-designer"), view);
    });
    // The button going grey again is the sign that the save is done, and the view is closed only
    // after it.
    s.waitFor(QStringLiteral("保存格式 disabled after the save"), [](CDriver &d) {
        return !d.button(d.findView(kDesigner), QStringLiteral("保存格式"))->isEnabled();
    });
    CloseView(s, kDesigner);
});

const StepRegistrar designerRuler("drag 收费收据's left margin to 20 mm on the ruler of 打印配置, export the format package and import it back", [](Step &s) {
    OpenReceiptFormat(s);
    s.act([](CDriver &d) {
        QWidget *view = d.findView(kDesigner);
        DragLeftMargin(d.child<QWidget>(view, "ruler"), 20);
        // The label must show the exact goal before anything is saved, so a drag that ends a
        // millimetre off stops the step here.
        if (d.child<QLineEdit>(view, "rulerTipX")->text() != QStringLiteral("20毫米"))
            throw StepFailed(QStringLiteral("the label shows ") + d.child<QLineEdit>(view, "rulerTipX")->text());
        d.click(d.button(view, QStringLiteral("保存格式")));
        d.clickLater(d.button(view, QStringLiteral("导出格式包")));
    });
    AnswerFileDialog(s, QStringLiteral("the save dialog of the package"));
    AnswerBox(s, QStringLiteral("格式包导出完毕!"), QMessageBox::Ok);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kDesigner), QStringLiteral("导入格式包"))); });
    AnswerFileDialog(s, QStringLiteral("the open dialog of the package"));
    // The format of that id is here already, and may be its style file too:
    // each question whether to replace one is answered yes.
    AnswerBox(s, QStringLiteral("格式收费收据-标准已存在，是否覆盖？"), QMessageBox::Yes);
    // Shared by the next two waits: the first sets it when the closing message came without a
    // question about the style file, and the second then has nothing left to answer. The shared
    // pointer keeps the flag alive for both lambdas.
    auto imported = std::make_shared<bool>(false);
    s.waitFor(QStringLiteral("the style file's question or \"格式包导入完毕!\""), [imported](CDriver &d) {
        QMessageBox *box = d.messageBox();
        if (!box)
            return false;
        const QString text = CDriver::boxText(box);
        *imported = text.contains(QStringLiteral("格式包导入完毕!"));
        // Any other message fails the step at once with its text, instead of leaving the wait to
        // run out.
        if (!*imported && !text.contains(QStringLiteral("收费收据-标准-Style文件已存在，是否覆盖？")))
            throw StepFailed(QStringLiteral("the message instead: ") + text);
        // OK ends the import; Yes agrees to replace the style file, after which the closing
        // message is still to come.
        d.clickLater(box->button(*imported ? QMessageBox::Ok : QMessageBox::Yes));
        return true;
    });
    s.waitFor(QStringLiteral("the message \"格式包导入完毕!\""), [imported](CDriver &d) {
        if (*imported)
            return true;
        QMessageBox *box = d.messageBox();
        if (!box)
            return false;
        // Reached only after the style file's question. The wait accepts no box but the closing
        // message, so a second question would fail the step.
        if (!CDriver::boxText(box).contains(QStringLiteral("格式包导入完毕!")))
            throw StepFailed(QStringLiteral("the message instead: ") + CDriver::boxText(box));
        d.clickLater(box->button(QMessageBox::Ok));
        return true;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("print-designer-rulers"), d.findView(kDesigner)); });
    CloseView(s, kDesigner);
});

} // namespace
