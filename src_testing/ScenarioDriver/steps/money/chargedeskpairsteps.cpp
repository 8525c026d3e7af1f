// The checkout desk "收银台" of another workstation: a receipt priced at one
// desk arrives in the unpaid list of the desk open at the other, by
// messaging alone.
#include "chargemoves.h"
#include "stepparts.h"

namespace {

using namespace ChargeMoves;

const QString kDesk = QStringLiteral("收银台");
const QString kHistory = QStringLiteral("收费信息");
// One step tells this text and the other awaits it, so both take it from here; with two differing
// texts the pricing step would not get the word it waits for.
const QString kDeskOpen = QStringLiteral("checkout desk");
const QString kStitchesPrice = QStringLiteral("50.00");

const StepRegistrar deskOpen("open 收银台 and tell the other workstation", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("常用功能"), kDesk);
    s.waitFor(QStringLiteral("the view ") + kDesk, [](CDriver &d) { return d.findView(kDesk); });
    // Told only after the view is found: the receipt is then priced while this desk is already
    // open, so its row has to arrive by message and not with the list's first filling.
    TellOtherDesk(s, kDeskOpen);
});

const StepRegistrar price("price 拆线 for the current patient once the other workstation's desk is open", [](Step &s) {
    AwaitOtherDesk(s, kDeskOpen);
    s.act([](CDriver &d) { d.clickLater(d.button(d.findView(kHistory), QStringLiteral("新收费"))); });
    s.waitFor(QStringLiteral("the charge dialog"), [](CDriver &) { return FindChargeDialog() != nullptr; });
    AddFromTree(s, kStitches);
    SavePriced(s);
});

const StepRegistrar arrive("see the receipt of 王小明 arrive unpaid in 收银台", [](Step &s) {
    s.within(60).waitFor(QStringLiteral("the unpaid row of ") + Text(kPatients[0].name), [](CDriver &d) {
        QWidget *unpaid = d.child<QWidget>(d.findView(kDesk), "2121");
        // One row is taken off for the heading. Row 0 is that heading, which is why a match below
        // must be greater than 0.
        d.note(QStringLiteral("%1 unpaid row(s)").arg(CDriver::rowCount(unpaid) - 1));
        return RowWithAll(unpaid, {Text(kPatients[0].name), kStitchesPrice}) > 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("chargewalk-second-desk-unpaid")); });
});

} // namespace
