// The price list "收费标准设置" opened from the setup menu: 补牙 added under
// the day's category 门诊项目 at 80.00 and then repriced at 95.00 by a
// double click on its row.
#include "chargemoves.h"
#include "stepparts.h"

namespace {

using namespace ChargeMoves;

const QString kMenuEntry = QStringLiteral("收费标准");
const QString kPriceList = QStringLiteral("收费标准设置");
const QString kFilling = QStringLiteral("补牙");

// Gives null while the dialog is absent, which the waits for it to open and to close both rely on.
QWidget *PriceList(CDriver &d) { return d.findWindow(kPriceList); }

// Types the price into the editor shown and saves it.
void SavePrice(Step &s, const QString &price)
{
    // Both callers come here: the repricing step right after its double click, when the editor may
    // still be opening, and the adding step with the editor already filled in, where this wait
    // passes at once.
    s.waitFor(QStringLiteral("the standard editor"), [](CDriver &) { return FindStandardEditor() != nullptr; });
    s.act([price](CDriver &d) {
        auto *edit = d.child<QLineEdit>(StandardEditor(), "1108");
        // Emptied first so that the typed price stands alone: on repricing, the standard already
        // has a price of 80.00.
        edit->clear();
        d.type(edit, price);
        d.clickLater(d.child<QWidget>(StandardEditor(), "1"));
    });
    s.waitFor(QStringLiteral("the editor to close after saving"), [](CDriver &d) {
        // A message box at this point means the editor did not accept the price, so the step fails
        // with the box's own words instead of waiting for an editor that stays open.
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save was refused: ") + CDriver::boxText(box));
        return !FindStandardEditor();
    });
}

// The price is compared as the list shows it, with two decimals: 80 is typed into the editor, but
// the row is awaited with 80.00.
void WaitForRow(Step &s, const QString &price)
{
    s.waitFor(QStringLiteral("the row ") + kFilling + QLatin1Char(' ') + price, [price](CDriver &d) {
        QWidget *grid = d.child<QWidget>(d.window(kPriceList), "20005");
        // While no row matches, the index is raised to 1, so the note still shows what the list
        // holds at its first row.
        d.note(CDriver::rowTexts(grid, std::max(1, RowWithAll(grid, {kFilling}))).join(QLatin1Char(' ')));
        // All three texts must stand in one row, so a 补牙 with the old price or under another
        // category does not count.
        return RowWithAll(grid, {kFilling, price, kCategory}) > 0;
    });
}

const StepRegistrar addStandard("add 补牙 under 门诊项目 in 收费标准", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("设置"), kMenuEntry);
    s.waitFor(QStringLiteral("the dialog ") + kPriceList, [](CDriver &d) { return PriceList(d) != nullptr; });
    ChooseCategory(s, [](CDriver &d) { return d.window(kPriceList); });
    // A known item of the category must be listed before the add button is clicked, which shows
    // that the choice of category has reached the list.
    s.waitFor(QStringLiteral("the day's ") + kScaling + QStringLiteral(" listed under ") + kCategory, [](CDriver &d) {
        return RowWithAll(d.child<QWidget>(d.window(kPriceList), "20005"), {kScaling}) > 0;
    });
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kPriceList), "2148")); });
    s.waitFor(QStringLiteral("the standard editor"), [](CDriver &) { return FindStandardEditor() != nullptr; });
    s.act([](CDriver &d) {
        d.type(d.child<QLineEdit>(StandardEditor(), "1063"), kFilling);
        d.type(d.child<QLineEdit>(StandardEditor(), "1008"), QStringLiteral("颗"));
    });
    SavePrice(s, QStringLiteral("80"));
    WaitForRow(s, QStringLiteral("80.00"));
});

// Works in the dialog that the adding step leaves open and on the row it made, so it has to run
// after that step; it closes the dialog itself at the end.
const StepRegistrar repriceStandard("change the price of 补牙 in 收费标准 and see the row", [](Step &s) {
    ClickGridRow(s, QStringLiteral("the row ") + kFilling, [](CDriver &d) { return PriceList(d); }, "20005",
                 {kFilling}, true);
    SavePrice(s, QStringLiteral("95"));
    WaitForRow(s, QStringLiteral("95.00"));
    s.act([](CDriver &d) { d.clickLater(d.child<QWidget>(d.window(kPriceList), "2")); });
    s.waitFor(QStringLiteral("the dialog ") + kPriceList + QStringLiteral(" to close"),
              [](CDriver &d) { return !PriceList(d); });
});

} // namespace
