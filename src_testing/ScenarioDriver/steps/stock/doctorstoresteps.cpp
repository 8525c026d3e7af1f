// The doctors' stores "医生库房", opened from its button of the group
// "库存/药品" (past the bar's end at a small window: scrolled to): goods
// issued to the stock recipient 张护士 show with what she received and what
// is left; a use recorded through "使 用" lowers "剩余数", and its undo in
// the use records raises it again, once only.
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>


namespace {

// Registers named steps that drive the doctors' store view through its own widgets and check what
// its first grid shows. The steps build on each other: the recipient must exist before she can be
// chosen, the view stays open from the issue step on, and a use must be saved before it can be
// undone. Held reads the two numbers of the item's row and AwaitHeld waits for them, so a change
// counts only once the grid shows it. The table at the end adds the signals by which two
// workstations keep in step.
const QString kDoctorStoreView = QStringLiteral("医生库房");
const QString kUseForm = QStringLiteral("使用情况");
const QString kRecords = QStringLiteral("物品领用使用情况");
const QString kNurse = QStringLiteral("张护士");
const QString kItem = QStringLiteral("纱布");

// Throws instead of returning null when the view has no grid, so Held and the clicking steps use
// the result unchecked. Only the first grid of the view counts as the holdings.
QWidget *Holdings(CDriver &d)
{
    QWidget *view = d.findView(kDoctorStoreView);
    const QList<QWidget *> grids = d.grids(view);
    if (grids.isEmpty())
        throw StepFailed(QStringLiteral("医生库房 shows no grid"));
    return grids.first();
}

// "领用数" and "剩余数" of the item's row; empty when it is not listed.
QStringList Held(CDriver &d)
{
    QWidget *grid = Holdings(d);
    // Row 0 is the header. The two columns are found by their titles, so they may move without
    // breaking the steps, and a row number of 0 can stand for "not listed".
    const QStringList header = CDriver::rowTexts(grid, 0);
    const int row = RowWith(grid, kItem);
    const QStringList cells = row ? CDriver::rowTexts(grid, row) : QStringList();
    // value() gives an empty text for an index out of range, also for the -1 of a title not found,
    // so a missing row or column does not stop the program here.
    const QStringList held{cells.value(header.indexOf(QStringLiteral("领用数"))),
                           cells.value(header.indexOf(QStringLiteral("剩余数")))};
    d.note(cells.join(QLatin1Char('|')));
    // Without a row, held still has two empty texts. An empty list is returned instead, which lets
    // AwaitHeld tell "not listed" from amounts that read as 0.
    return row ? held : QStringList();
}

// Compares numbers, not texts, so "5" and "5.00" both match 5. With 2 used of 5, the call is
// AwaitHeld(s, 5, 3): the received amount stays and only the rest falls.
void AwaitHeld(Step &s, double received, double left)
{
    s.waitFor(QStringLiteral("%1 received %2, left %3").arg(kItem).arg(received).arg(left), [received, left](CDriver &d) {
        const QStringList held = Held(d);
        // The size is tested first because Held gives an empty list while the item is not listed,
        // and indexing that would be out of bounds.
        return held.size() == 2 && qAbs(held[0].toDouble() - received) < 0.001 && qAbs(held[1].toDouble() - left) < 0.001;
    });
}

// Answers the message box shown with button; false while none is shown.
bool Answer(CDriver &d, const QString &expected, QMessageBox::StandardButton button)
{
    QMessageBox *box = d.messageBox();
    if (!box)
        return false;
    const QString text = CDriver::boxText(box);
    // A box with another text ends the step at once with that text. Returning false would mean
    // waiting on for a box that cannot come while this one is open.
    if (!text.contains(expected))
        throw StepFailed(QStringLiteral("the box said: ") + text);
    // The button has to be one the box really has, as QMessageBox::button returns null for others.
    d.clickLater(box->button(button));
    return true;
}

const StepRegistrar recipient("add the stock recipient 张护士 in the staff editor", [](Step &s) {
    const QString editor = QStringLiteral("员工信息");
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    s.waitFor(QStringLiteral("the staff editor"), [editor](CDriver &d) { return d.findWindow(editor); });
    s.act([editor](CDriver &d) { d.clickLater(d.button(d.window(editor), QStringLiteral("新增"))); });
    // Typing starts only after the name field is empty; otherwise the new name could land in the
    // record shown before "新增" took effect.
    s.waitFor(QStringLiteral("an empty name field"),
              [editor](CDriver &d) { return d.child<QLineEdit>(d.window(editor), "name")->text().isEmpty(); });
    s.act([editor](CDriver &d) {
        QWidget *w = d.window(editor);
        d.type(d.child<QLineEdit>(w, "name"), kNurse);
        d.type(d.child<QLineEdit>(w, "no"), QStringLiteral("N01"));
        d.tick(d.field(w, QStringLiteral("业务分类")), QStringLiteral("库存领用人"));
        d.clickLater(d.button(w, QStringLiteral("保存")));
    });
    // Her name in the editor is the sign that the save went through. Leaving before that could
    // close the window on an unsaved record.
    s.waitFor(QStringLiteral("张护士 listed in the editor"), [editor](CDriver &d) { return d.shows(d.window(editor), kNurse); });
    s.act([editor](CDriver &d) { d.clickLater(d.button(d.window(editor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [editor](CDriver &d) { return !d.findWindow(editor); });
});

// The step itself issues nothing: 5 纱布 must already be issued to her and none used, hence 5
// received and 5 left.
const StepRegistrar issued("see 纱布 issued to 张护士 in 医生库房", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), kDoctorStoreView);
    s.waitFor(QStringLiteral("the view ") + kDoctorStoreView, [](CDriver &d) { return d.findView(kDoctorStoreView); });
    // findChild without a name returns the first combo box found in the view, so the recipient box
    // has to stay the first one.
    s.act([](CDriver &d) { d.choose(d.findView(kDoctorStoreView)->findChild<QComboBox *>(), kNurse); });
    AwaitHeld(s, 5, 5);
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-13-doctor-store")); });
});

const StepRegistrar use("record a use of 2 纱布 in 医生库房", [](Step &s) {
    s.act([](CDriver &d) {
        QWidget *grid = Holdings(d);
        // The click makes the item's row the current one, which the button "使 用" then works on.
        ClickCell(grid, RowWith(grid, kItem), 2);
        d.clickLater(d.button(d.findView(kDoctorStoreView), QStringLiteral("使 用")));
    });
    s.waitFor(QStringLiteral("the form ") + kUseForm, [](CDriver &d) { return d.findWindow(kUseForm); });
    s.act([](CDriver &d) {
        QWidget *form = d.window(kUseForm);
        d.type(d.child<QLineEdit>(form, "quantity"), QStringLiteral("2"));
        d.click(d.button(form, QStringLiteral("无患者")));
        d.clickLater(d.button(form, QStringLiteral("确定")));
    });
    s.waitFor(QStringLiteral("the question whether to save the use"),
              [](CDriver &d) { return Answer(d, QStringLiteral("确实要保存使用记录吗"), QMessageBox::Yes); });
    // The form closing is the sign of success. A box found here, after the question was answered,
    // is taken as a refusal, and its text is reported.
    s.waitFor(QStringLiteral("the form to close"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the use was refused: ") + CDriver::boxText(box));
        return !d.findWindow(kUseForm);
    });
    // 5 received less 2 used leaves 3; the received amount does not change.
    AwaitHeld(s, 5, 3);
});

// The use records: the use is undone, a second undo of it is refused.
const StepRegistrar undo("undo the use of 纱布 once in its use records", [](Step &s) {
    s.act([](CDriver &d) {
        QWidget *grid = Holdings(d);
        DoubleClickCellLater(grid, RowWith(grid, kItem), 2);
    });
    // The tests run in this order because first() on an empty grid list is not allowed; the row
    // "使用" is what undoUse clicks next.
    s.waitFor(QStringLiteral("the records ") + kRecords, [](CDriver &d) {
        QWidget *records = d.findWindow(kRecords);
        return records && !d.grids(records).isEmpty() && RowWith(d.grids(records).first(), QStringLiteral("使用"));
    });
    // Two acts: each click waits for no save's wait to run.
    const auto undoUse = [](Step &step) {
        step.act([](CDriver &d) {
            QWidget *grid = d.grids(d.window(kRecords)).first();
            ClickCell(grid, RowWith(grid, QStringLiteral("使用")), 1);
        });
        step.act([](CDriver &d) { d.clickLater(d.button(d.window(kRecords), QStringLiteral("撤销使用记录"))); });
    };
    // The same clicks run twice on the same use. The first time must add a row "使用撤销", the second
    // time must bring up the refusal.
    undoUse(s);
    s.waitFor(QStringLiteral("the undo listed"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the undo was refused: ") + CDriver::boxText(box));
        return RowWith(d.grids(d.window(kRecords)).first(), QStringLiteral("使用撤销")) > 0;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-13b-use-records"), d.window(kRecords)); });
    undoUse(s);
    s.waitFor(QStringLiteral("the second undo refused"),
              [](CDriver &d) { return Answer(d, QStringLiteral("该使用记录已撤销"), QMessageBox::Ok); });
    // The box has to be gone before Escape is sent, since a modal box keeps input from the records
    // window behind it.
    s.waitFor(QStringLiteral("the box to close"), [](CDriver &d) { return !d.messageBox(); });
    s.act([](CDriver &d) { d.keyLater(d.window(kRecords), Qt::Key_Escape); });
    s.waitFor(QStringLiteral("the records to close"), [](CDriver &d) { return !d.findWindow(kRecords); });
    // 3 left plus the 2 given back makes 5. Had the second undo counted as well, the grid would
    // show 7.
    AwaitHeld(s, 5, 5);
});

// The issued sheet in the sheet list "库存单据": listed as a stock-out to
// 张护士, its line of 纱布 shown when it is clicked.
const StepRegistrar sheet("find the sheet issued to 张护士 in 库存单据", [](Step &s) {
    const QString sheets = QStringLiteral("库存单据");
    OpenFromMenu(s, QStringLiteral("库存/药品"), sheets);
    s.waitFor(QStringLiteral("the view ") + sheets, [sheets](CDriver &d) { return d.findView(sheets); });
    s.act([sheets](CDriver &d) { d.clickLater(d.button(d.findView(sheets), QStringLiteral("查询"))); });
    // An empty ShownCell means "not there yet" and keeps the wait going; a filled one names the
    // grid, row and column to click.
    ClickCellWhenShown(s, QStringLiteral("the stock-out to 张护士 listed"), [sheets](CDriver &d) {
        QWidget *list = d.child<QWidget>(d.findView(sheets), "grid3000");
        const int row = RowWith(list, kNurse);
        d.note(CDriver::rowTexts(list, row).join(QLatin1Char('|')));
        // RowWith gives one row for her name, and only that row is tested: it must be of the type
        // "出库单据" in its first cell.
        if (!row || CDriver::rowTexts(list, row).value(0) != QStringLiteral("出库单据"))
            return ShownCell{};
        return ShownCell{list, row, 1};
    });
    // Looks through all grids of the view, so it does not depend on which one holds the lines.
    // Cell 6 is read as a number, and "5" or "5.00" both give exactly 5.
    s.waitFor(QStringLiteral("its line of 5 纱布"), [sheets](CDriver &d) {
        for (QWidget *grid : d.grids(d.findView(sheets))) {
            const int row = RowWith(grid, kItem);
            if (row && CDriver::rowTexts(grid, row).value(6).toDouble() == 5)
                return true;
        }
        return false;
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-17-issued-sheet")); });
});

// What another workstation's use or undo does to the open view, told by
// the workstation messaging alone.
const StepRegistrar fallen("see 剩余数 of 纱布 fall to 3 in the open 医生库房", [](Step &s) { AwaitHeld(s, 5, 3); });
// The view also shows 5 and 5 before any use, so this step proves something only when it runs
// after the fall to 3 was seen.
const StepRegistrar restored("see 剩余数 of 纱布 back at 5 in the open 医生库房", [](Step &s) { AwaitHeld(s, 5, 5); });

// The two desks' meetings of the store pair.
const struct {
    const char *name;
    // True sends the signal, false waits for it.
    bool tell;
    // The name a tell and its wait have in common; the two rows of a pair must spell it alike or
    // they never meet.
    const char *file;
} kMeetings[] = {
    {"tell the other workstation 纱布 was issued", true, "store-issued"},
    {"wait for 纱布 to be issued", false, "store-issued"},
    {"tell the other workstation the store lists are open", true, "store-open"},
    {"wait for the other workstation's store lists", false, "store-open"},
    {"tell the other workstation a use was saved", true, "store-used"},
    {"wait for the other workstation's use", false, "store-used"},
    {"tell the other workstation the use arrived", true, "store-use-seen"},
    {"wait for the use to arrive at the other workstation", false, "store-use-seen"},
    {"tell the other workstation the use was undone", true, "store-undone"},
    {"wait for the other workstation's undo", false, "store-undone"},
    {"tell the other workstation the undo arrived", true, "store-undo-seen"},
    {"wait for the undo to arrive at the other workstation", false, "store-undo-seen"},
    {"tell the other workstation 纱布 was counted", true, "store-counted"},
    {"wait for the other workstation's count", false, "store-counted"},
};

// The variable exists only so that the loop runs during static initialisation, after kMeetings
// above it. Each registrar is a temporary, so registering happens in its constructor, and the
// closure keeps its own copy of the file name.
const bool meetingsRegistered = [] {
    for (const auto &meeting : kMeetings) {
        const QString file = QString::fromLatin1(meeting.file);
        if (meeting.tell)
            StepRegistrar(meeting.name, [file](Step &s) { TellOtherDesk(s, file); });
        else
            StepRegistrar(meeting.name, [file](Step &s) { AwaitOtherDesk(s, file); });
    }
    return true;
}();

} // namespace
