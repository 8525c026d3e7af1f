// The price list at a head office (the test makes the database one before
// Q8 starts): the branches 东店 and 西店 entered in the directory; 补牙 created from 东店's
// list for both branches, its new price applied to every branch from the
// head office's own list, and 李医生 given the right to charge it through
// "设置收费权限".
#include "chargemoves.h"
#include "directoryhands.h"
#include "stepparts.h"

#include <QTreeWidget>

namespace {

using namespace ChargeMoves;

const QString kHeadPriceList = QStringLiteral("收费标准设置");
// Used here as the caption of the menu entry; the window that opens from it is titled "收费标准设置".
const QString kHeadEditorTitle = QStringLiteral("收费标准");
const QString kHeadFilling = QStringLiteral("补牙");
const QString kEastBranch = QStringLiteral("东店");
const QString kWestBranch = QStringLiteral("西店");

QWidget *HeadPriceList(CDriver &d) { return d.window(kHeadPriceList); }

// Switches the open price list to one branch. The choice stays until the next call, so the steps
// below depend on what was chosen before them.
void ChooseBranch(Step &s, const QString &branch)
{
    s.act([branch](CDriver &d) { d.choose(d.child<QComboBox>(HeadPriceList(d), "2041"), branch); });
}

// Waits for one row that holds both the name and the price, so an old row with the former price
// does not pass. The price must be given as the grid shows it: "80" is typed, "80.00" is waited
// for.
void WaitForFillingRow(Step &s, const QString &price)
{
    s.waitFor(QStringLiteral("the row ") + kHeadFilling + QLatin1Char(' ') + price, [price](CDriver &d) {
        QWidget *grid = d.child<QWidget>(HeadPriceList(d), "20005");
        // While the row is missing, std::max puts the first row below the header into the note
        // instead.
        d.note(CDriver::rowTexts(grid, std::max(1, RowWithAll(grid, {kHeadFilling}))).join(QLatin1Char(' ')));
        return RowWithAll(grid, {kHeadFilling, price}) > 0;
    });
}

// Takes any message box after the click as a refusal, so it suits only a save that asks nothing.
// editEverywhere, whose save asks about the other branches, does its own waiting.
void SaveAndWaitClosed(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(StandardEditor(), "1")); });
    s.waitFor(QStringLiteral("the editor to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save was refused: ") + CDriver::boxText(box));
        return !FindStandardEditor();
    });
}

// Has to run before the price list steps, which choose 东店 in the list and look for 西店 in the
// editor.
const StepRegistrar headOffice("enter the branches 东店 and 西店 in 区域/机构", [](Step &s) {
    DirectoryHands::OpenEditor(s);
    for (const QString &branch : {kEastBranch, kWestBranch})
        DirectoryHands::AddEntry(s, branch, QStringLiteral("医院/门诊"));
    DirectoryHands::CloseEditor(s);
});

// Opens the price list and leaves it open: editEverywhere and rights go on in the same window, and
// rights closes it.
const StepRegistrar newForBranches("create 补牙 for 东店 and 西店 from 东店's list in 收费标准", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), kHeadEditorTitle);
    s.waitFor(QStringLiteral("the dialog ") + kHeadPriceList, [](CDriver &d) { return d.findWindow(kHeadPriceList); });
    ChooseBranch(s, kEastBranch);
    // Passes a function and not the widget, so the window is looked up when it is needed.
    ChooseCategory(s, [](CDriver &d) { return HeadPriceList(d); });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(HeadPriceList(d), "2148")); });
    s.waitFor(QStringLiteral("the standard editor with its branch pane"), [](CDriver &) {
        QWidget *editor = FindStandardEditor();
        // The editor alone is not enough; its branch pane must exist too, because the next action
        // ticks a branch in it.
        return editor && editor->findChild<QTreeWidget *>(QStringLiteral("2212"));
    });
    s.act([](CDriver &d) {
        QWidget *editor = StandardEditor();
        d.type(d.child<QLineEdit>(editor, "1063"), kHeadFilling);
        d.type(d.child<QLineEdit>(editor, "1008"), QStringLiteral("颗"));
        d.type(d.child<QLineEdit>(editor, "1108"), QStringLiteral("80"));
        // Searched recursively, since the branch may hang below another entry of the tree.
        const auto found = d.child<QTreeWidget>(editor, "2212")->findItems(kWestBranch, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("the branch pane lists no ") + kWestBranch);
        // Only 西店 is ticked by hand. 东店 is the branch whose list the editor was opened from.
        found.first()->setCheckState(0, Qt::Checked);
    });
    SaveAndWaitClosed(s);
    // The list still shows 东店, so this checks the new row there and not in 西店.
    WaitForFillingRow(s, QStringLiteral("80.00"));
});

const StepRegistrar editEverywhere("apply the new price of 补牙 to every branch in 收费标准", [](Step &s) {
    // The new price has to be entered from the head office's own list. The list still stands on 东店
    // from the step before, so it is switched first.
    ChooseBranch(s, QStringLiteral("总部"));
    // The last argument makes the difference between the two uses of ClickGridRow: with true the
    // editor opens, with false, as in the rights step, the row is only focused.
    ClickGridRow(s, QStringLiteral("the head office's row ") + kHeadFilling, [](CDriver &d) { return HeadPriceList(d); },
                 "20005", {kHeadFilling}, true);
    s.waitFor(QStringLiteral("the standard editor"), [](CDriver &) { return FindStandardEditor() != nullptr; });
    s.act([](CDriver &d) {
        auto *price = d.child<QLineEdit>(StandardEditor(), "1108");
        // The editor comes up with the existing standard, so the old price is emptied before 95 is
        // typed.
        price->clear();
        d.type(price, QStringLiteral("95"));
        d.clickLater(d.child<QWidget>(StandardEditor(), "1"));
    });
    s.waitFor(QStringLiteral("the question whether every branch takes it"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        // Only the expected question is answered with Yes. With no box, or one with another text,
        // the wait goes on and nothing is clicked.
        if (!box || !CDriver::boxText(box).contains(QStringLiteral("是否需要将更新应用到其他门店?")))
            return false;
        d.clickLater(box->button(QMessageBox::Yes));
        return true;
    });
    s.waitFor(QStringLiteral("the editor to close after saving"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save was refused: ") + CDriver::boxText(box));
        return !FindStandardEditor();
    });
    // Checked in the head office's list, which is the one still chosen.
    WaitForFillingRow(s, QStringLiteral("95.00"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("head-office-price-list"), HeadPriceList(d)); });
});

const StepRegistrar rights("give 李医生 the right on 补牙 through 设置收费权限", [](Step &s) {
    ClickGridRow(s, QStringLiteral("the row ") + kHeadFilling, [](CDriver &d) { return HeadPriceList(d); }, "20005",
                 {kHeadFilling}, false);
    // The rights button is pressed only once the focus is on 补牙, the row whose rights are to be
    // set.
    s.waitFor(QStringLiteral("the row focused"), [](CDriver &d) {
        QWidget *grid = d.child<QWidget>(HeadPriceList(d), "20005");
        return CDriver::rowTexts(grid, CDriver::focusRow(grid)).contains(kHeadFilling);
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(HeadPriceList(d), "1004")); });
    const QString dialog = QStringLiteral("收费标准权限设置");
    s.waitFor(QStringLiteral("the rights of 补牙 with ") + kCashier, [dialog](CDriver &d) {
        QWidget *rightsDialog = d.findWindow(dialog);
        // Waits for the dialog and for the cashier's row in it, as the next action clicks that
        // row. Row 0 is the header, so only a result above 0 counts as found.
        return rightsDialog && RowWith(d.child<QWidget>(rightsDialog, "2121"), kCashier) > 0;
    });
    s.act([dialog](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(dialog), "2121");
        ClickCell(grid, RowWith(grid, kCashier), 0);
    });
    // The button becoming enabled shows that the dialog has taken the click as a change; pressing
    // it earlier would save nothing.
    s.waitFor(QStringLiteral("保 存 enabled"), [dialog](CDriver &d) { return d.child<QWidget>(d.window(dialog), "1181")->isEnabled(); });
    s.act([dialog](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(dialog), "1181")); });
    s.waitFor(QStringLiteral("保存成功！"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        d.note(CDriver::boxText(box));
        if (!box)
            return false;
        // Another text in the box means the save went wrong. It is thrown with that text at once,
        // where the branch question above would keep waiting.
        if (CDriver::boxText(box) != QStringLiteral("保存成功！"))
            throw StepFailed(QStringLiteral("the rights were not saved: ") + CDriver::boxText(box));
        d.clickLater(box->button(QMessageBox::Ok));
        return true;
    });
    // Saving leaves the dialog open, so it is closed here by its own button, and the price list
    // only after it.
    s.act([dialog](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(dialog), "2")); });
    s.waitFor(QStringLiteral("the rights dialog to close"), [dialog](CDriver &d) { return !d.findWindow(dialog); });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(HeadPriceList(d), "2")); });
    s.waitFor(QStringLiteral("the price list to close"), [](CDriver &d) { return !d.findWindow(kHeadPriceList); });
});

} // namespace
