// The stock operation dialog "库存管理 >> ..." of each stock command of the
// group "库存/药品": its title and the next sheet number. A stock-in sheet
// gets its lines by a double click in the item list and by the quick
// search, a line changes in the line form and another goes, the total
// follows, and the sheet is saved. On a stock-out sheet the batch's code is
// scanned, twice, a line is changed and the sheet saved. Batch management is on (set on the
// settings page by an earlier step).
#include "clinicdata.h"
#include "stockitemsteps.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Drives the stock dialog from the outside through typing, clicks and simulated scans, and checks
// the sheet on screen as well as the stock left in the database. Small helpers cover one stage of
// a sheet each, from opening through filling a line and checking lines and total to saving or
// closing, and the registered steps chain them. The steps depend on one another's data: the
// stock-out takes from the batch the stock-in saved. The text remembered as last sheet number
// carries the numbering from one step to the next.
const QString kStockIn = QStringLiteral("库存管理 >> 入库");
const QString kStockOperationStockOut = QStringLiteral("库存管理 >> 出库");
const QString kInForm = QStringLiteral("库存操作 >> 入库");
const QString kOutForm = QStringLiteral("库存操作 >> 出库");
const QString kStockOperationSupplier = QStringLiteral("华美义齿");
// Typed as the batch's code on the stock-in and scanned on the stock-out; the scan finds the batch
// only if both use the same text.
const QString kCard = QStringLiteral("6901000000017");

// Sheet columns the steps read.
enum { kStockOperationName = 0, kStockOperationBatch = 1, kStockOperationQuantity = 7, kAmount = 8 };

// Accepts a difference below half a cent: 26.004 passes for 26, 26.01 does not. Text that is no
// plain number, such as an empty cell or 1,234.50 with its comma, fails instead of counting as 0.
bool StockOperationNear(const QString &text, double value)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && qAbs(number - value) < 0.005;
}

// The stock-in step stores the number it expects before its sheet exists, and the stock-out step
// stores the one its dialog shows. The value therefore names a saved sheet only after the step has
// saved.
QString Remembered(CDriver &d)
{
    return d.recall(QStringLiteral("last sheet number"));
}

// Adds one and pads with zeros to six digits: 000009 becomes 000010. Text that is no number counts
// as 0 and gives 000001, which covers an empty result; past 999999 the number simply grows longer.
QString NextNumber(const QString &number)
{
    return QStringLiteral("%1").arg(number.toLongLong() + 1, 6, 10, QLatin1Char('0'));
}

// The number after the sheet saved last.
QString AfterSaved(CDriver &d)
{
    // The remembered text is matched against serial, while the next number is counted from the
    // number column of that row. The database is asked again on each call, so the sheet must be
    // saved before this is used.
    return NextNumber(d.sqlValue(QStringLiteral("SELECT number FROM store_sheet WHERE serial = ") + SqlQuote(Remembered(d)), "number"));
}

// The item list (top) and the sheet (bottom) of the dialog.
QWidget *ItemGrid(CDriver &d, const QString &title)
{
    const QList<QWidget *> grids = d.grids(d.window(title));
    // Both helpers index the first two grids, so this check has to come before either is touched.
    if (grids.size() < 2)
        throw StepFailed(QStringLiteral("the dialog shows %1 grid(s)").arg(grids.size()));
    // The upper grid is the item list. Both positions are mapped to the window, since y values
    // relative to different parents could not be compared; the order in which grids() returns them
    // does not matter.
    return grids[0]->mapTo(d.window(title), QPoint()).y() < grids[1]->mapTo(d.window(title), QPoint()).y() ? grids[0] : grids[1];
}

// Whichever of the first two grids ItemGrid did not pick. ItemGrid throws when there are fewer
// than two, so it has to be called before grids is indexed.
QWidget *SheetGrid(CDriver &d, const QString &title)
{
    const QList<QWidget *> grids = d.grids(d.window(title));
    QWidget *items = ItemGrid(d, title);
    return grids[0] == items ? grids[1] : grids[0];
}

QLineEdit *Total(CDriver &d, const QString &title)
{
    return d.child<QLineEdit>(d.window(title), "total");
}

// Fills the open line form and confirms it; each pair is an edit's object
// name and the text typed.
void FillForm(Step &s, const QString &form, QList<std::pair<const char *, QString>> fields)
{
    s.waitFor(QStringLiteral("the line form ") + form, [form](CDriver &d) { return d.findWindow(form); });
    // Form and fields are copied into the lambda, so the action does not depend on the caller's
    // temporaries. Edits not named in fields are left alone: passing only the quantity keeps the
    // batch and price the form already shows.
    s.act([form, fields](CDriver &d) {
        QWidget *dialog = d.window(form);
        for (const auto &[name, text] : fields)
            d.type(d.child<QLineEdit>(dialog, name), text);
        d.clickLater(d.button(dialog, QStringLiteral("确定")));
    });
    // The form closing means the line was accepted. A message box is a refusal and fails the step
    // with its text.
    s.waitFor(QStringLiteral("the line form to take the line"), [form](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the line form refused: ") + CDriver::boxText(box));
        return !d.findWindow(form);
    });
}

// The sheet shows these lines (name, quantity) and the total.
void ExpectSheet(Step &s, const QString &title, QList<std::pair<QString, double>> lines, double total)
{
    s.waitFor(QStringLiteral("%1 line(s) and the total %2").arg(lines.size()).arg(total), [=](CDriver &d) {
        QWidget *sheet = SheetGrid(d, title);
        QStringList seen;
        // The header is row 0, so two expected lines need a grid of three rows.
        bool same = CDriver::rowCount(sheet) == lines.size() + 1;
        for (int row = 1; row < CDriver::rowCount(sheet); ++row) {
            const QStringList cells = CDriver::rowTexts(sheet, row);
            seen << cells.value(kStockOperationName) + QLatin1Char(' ') + cells.value(kStockOperationQuantity);
            // Lines are compared in order, grid row 1 with lines[0]. The test against lines.size()
            // must stay in front: with one line expected and two shown, row 2 stops there and
            // lines[1] is not read.
            same = same && row <= lines.size() && cells.value(kStockOperationName) == lines[row - 1].first
                   && StockOperationNear(cells.value(kStockOperationQuantity), lines[row - 1].second);
        }
        const QString shown = Total(d, title)->text();
        // Noted whether it matches or not, so the note holds what the sheet showed at the latest
        // look.
        d.note(seen.join(QStringLiteral(" / ")) + QStringLiteral("; total ") + shown);
        return same && StockOperationNear(shown, total);
    });
}

// The menu command and the window title are passed separately because they differ: 物品入库 opens a
// window titled with 入库.
void OpenSheet(Step &s, const QString &button, const QString &title)
{
    OpenFromMenu(s, QStringLiteral("库存/药品"), button);
    s.waitFor(QStringLiteral("the dialog ") + title, [title](CDriver &d) { return d.findWindow(title); });
}

// Takes a function instead of a text because the expected number comes from the driver's memory or
// the database and can only be asked for once a CDriver is at hand. It is worked out anew on every
// look.
void ExpectNumber(Step &s, const QString &title, std::function<QString(CDriver &)> expected)
{
    s.waitFor(QStringLiteral("the next sheet number in ") + title, [title, expected](CDriver &d) {
        const QString number = d.child<QLineEdit>(d.window(title), "number")->text();
        d.note(QStringLiteral("%1, expected %2").arg(number, expected(d)));
        return number == expected(d);
    });
}

// Leaves the sheet without saving. No question is answered here, so the dialog has to close on the
// button alone.
void CloseSheet(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("关闭"))); });
    s.waitFor(QStringLiteral("the dialog to close"), [title](CDriver &d) { return !d.findWindow(title); });
}

// The stock-in's supplier, and the category 药品 in its tree.
void ChooseSupplierAndDrugs(Step &s)
{
    s.act([](CDriver &d) {
        QWidget *dialog = d.window(kStockIn);
        d.choose(d.child<QComboBox>(dialog, "supplier"), kStockOperationSupplier);
        auto *tree = dialog->findChild<QTreeWidget *>();
        // Without MatchRecursive only the top level of the tree would be searched, and a category
        // below another would be missed.
        const QList<QTreeWidgetItem *> found = tree->findItems(QStringLiteral("药品"), Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("no category 药品 in the tree"));
        // visualItemRect is in viewport coordinates, so the click has to go to the viewport and
        // not to the tree widget.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    });
}

// Saves the sheet: the user confirms the question, and the dialog closes.
void SaveSheet(Step &s, const QString &title)
{
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("保存"))); });
    // The question must be dealt with before the next wait starts, because that one treats an open
    // message box as a failed save.
    s.waitFor(QStringLiteral("the question whether the sheet is right"),
              [](CDriver &d) { return d.confirmBox(QStringLiteral("请仔细检查物品操作填写正确")); });
    s.waitFor(QStringLiteral("the dialog to close after saving"), [title](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save failed: ") + CDriver::boxText(box));
        return !d.findWindow(title);
    });
}

// Items written by SQL reach the running program's item cache through the
// data manager's maintenance run, which reloads it.
const StepRegistrar stockOperationItems("put two stock items in place by SQL and let 数据维护 take them in", [](Step &s) {
    s.act([](CDriver &d) {
        // The texts pass through SqlText, which makes them SQL literals; the prices go in as bare
        // numbers. The placeholders %4 to %6 are filled one after the other, so the order of the
        // arg calls must follow the columns.
        for (const ScenarioStockItem &item : kStockItems)
            d.sql(QStringLiteral("INSERT INTO resCode (id, name, unit, size, price_in, price_out, class, spell, CheckDate, bShow) "
                                 "VALUES (%1, %2, %3, '', %4, %5, '0', %6, 0, 1)")
                      .arg(SqlText(item.id), SqlText(item.name), SqlText(item.unit))
                      .arg(item.priceIn)
                      .arg(item.priceOut)
                      .arg(SqlText(item.initials)));
    });
    RunDataMaintenance(s);
});

// Builds the sheet up and down and checks the total after each change: 20, 30, 26, 28 and back to
// 26. It leaves 8 of the first item in batch DF2601 under the scanned code, which the stock-out
// step needs.
const StepRegistrar stockIn("enter a stock-in sheet in 物品入库 and save it", [](Step &s) {
    const QString first = QString::fromUtf8(kStockItems[0].name);
    const QString second = QString::fromUtf8(kStockItems[1].name);
    s.act([](CDriver &d) {
        // Worked out before the dialog opens, so the number it offers is compared with a forecast
        // and not with itself. A highest number of 000041 gives 000042.
        const QString last = d.sqlValue(QStringLiteral("SELECT MAX(number) AS last FROM store_sheet"), "last");
        d.remember(QStringLiteral("last sheet number"), NextNumber(last));
    });
    OpenSheet(s, QStringLiteral("物品入库"), kStockIn);
    ExpectNumber(s, kStockIn, Remembered);
    ChooseSupplierAndDrugs(s);
    // A double click in the item list.
    ClickCellWhenShown(s, first + QStringLiteral(" in the item list"), [first](CDriver &d) {
        // Searched by name in column 0. A row of 0 or less means not shown yet, and the empty cell
        // keeps the wait going.
        const int row = GridRow(ItemGrid(d, kStockIn), 0, first);
        return row > 0 ? ShownCell{ItemGrid(d, kStockIn), row, 0} : ShownCell{};
    }, CellClick::Twice);
    FillForm(s, kInForm, {{"batch", QStringLiteral("DF2601")}, {"inPrice", QStringLiteral("2")},
                          {"quantity", QStringLiteral("10")}, {"card", kCard}});
    // 10 x 2 = 20.
    ExpectSheet(s, kStockIn, {{first, 10}}, 20);
    // The quick search by initials.
    s.act([](CDriver &d) {
        QLineEdit *search = nullptr;
        // The quick search is recognised by its class, not by an object name. Invisible edits of
        // that class are skipped, since keys must go to the one the user sees.
        for (QLineEdit *edit : d.window(kStockIn)->findChildren<QLineEdit *>())
            if (edit->inherits("CPindlow") && edit->isVisible())
                search = edit;
        if (!search)
            throw StepFailed(QStringLiteral("no quick search in the dialog"));
        d.click(search);
        // The list may come up after the first letter and then takes the rest of the typing, so
        // the target is chosen again for each character.
        for (const QChar ch : QString::fromUtf8(kStockItems[1].initials)) {
            QWidget *list = d.searchList();
            d.typeKeys(list ? list : search, QString(ch));
        }
    });
    s.waitFor(QStringLiteral("the search list to offer ") + second, [second](CDriver &d) {
        QWidget *list = d.searchList();
        const QStringList entries = CDriver::listEntries(list);
        d.note(entries.join(QStringLiteral("; ")));
        int row = 0;
        // The name is the part of an entry before the first bar. If no entry matches, row ends at
        // entries.size() and the wait goes on, as the list may still be filling.
        while (row < entries.size() && entries[row].split(QLatin1Char('|')).value(0) != second)
            ++row;
        if (row == entries.size())
            return false;
        // Down is pressed once for each row between the current entry and the wanted one: from 0
        // to 2 takes two presses.
        for (int i = list->property("currentIndex").toInt(); i < row; ++i)
            d.key(list, Qt::Key_Down);
        // The keys are sent inside the condition, which is sound only because it returns true
        // straight afterwards, so they are not sent again by another look.
        d.keyLater(list, Qt::Key_Return);
        return true;
    });
    FillForm(s, kInForm, {{"batch", QStringLiteral("KZ2601")}, {"inPrice", QStringLiteral("0.5")},
                          {"quantity", QStringLiteral("20")}});
    // 20 for the first line plus 20 x 0.5 = 10 for the second.
    ExpectSheet(s, kStockIn, {{first, 10}, {second, 20}}, 30);
    // The first line changes in the form.
    s.act([](CDriver &d) { DoubleClickCellLater(SheetGrid(d, kStockIn), 1, kStockOperationName); });
    FillForm(s, kInForm, {{"quantity", QStringLiteral("8")}});
    // Only the quantity was typed; the price of 2 must have stayed: 8 x 2 + 10 = 26.
    ExpectSheet(s, kStockIn, {{first, 8}, {second, 20}}, 26);
    // A third line, then it goes again.
    s.act([second](CDriver &d) { DoubleClickCellLater(ItemGrid(d, kStockIn), GridRow(ItemGrid(d, kStockIn), 0, second), 0); });
    FillForm(s, kInForm, {{"batch", QStringLiteral("KZ2602")}, {"inPrice", QStringLiteral("0.5")},
                          {"quantity", QStringLiteral("4")}});
    // The same item in another batch gets a line of its own and is not added to line two: 26 + 4 x
    // 0.5 = 28.
    ExpectSheet(s, kStockIn, {{first, 8}, {second, 20}, {second, 4}}, 28);
    s.act([](CDriver &d) {
        // Row 3 is the third line, counting the header as row 0. The cell is clicked first because
        // the button removes the selected line.
        ClickCell(SheetGrid(d, kStockIn), 3, kStockOperationBatch);
        d.click(d.button(d.window(kStockIn), QStringLiteral("取消一项物品")));
    });
    ExpectSheet(s, kStockIn, {{first, 8}, {second, 20}}, 26);
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-stock-in-lines"), d.window(kStockIn)); });
    SaveSheet(s, kStockIn);
    // Read after saving, so it shows what was booked. A second figure of 24 would mean the removed
    // line had been saved as well.
    s.waitFor(QStringLiteral("the item totals of the sheet"), [](CDriver &d) {
        const QString totals = ItemTotal(d, kStockItems[0].id) + QLatin1Char('/') + ItemTotal(d, kStockItems[1].id);
        d.note(totals);
        return totals == QStringLiteral("8/20");
    });
});

// Needs the saved stock-in: 8 of the first item in one batch with the scanned code. Taking out 3 +
// 1 leaves 4.
const StepRegistrar stockOut("scan a code into 物品出库, change the line and save the sheet", [](Step &s) {
    const QString first = QString::fromUtf8(kStockItems[0].name);
    OpenSheet(s, QStringLiteral("物品出库"), kStockOperationStockOut);
    ExpectNumber(s, kStockOperationStockOut, AfterSaved);
    s.act([](CDriver &d) {
        // From here on AfterSaved counts from this sheet, once it is saved.
        d.remember(QStringLiteral("last sheet number"), d.child<QLineEdit>(d.window(kStockOperationStockOut), "number")->text());
    });
    // The scanner types the code and Enter into the code edit, twice.
    for (int scan = 1; scan <= 2; ++scan) {
        s.act([](CDriver &d) {
            QWidget *code = d.child<QLineEdit>(d.window(kStockOperationStockOut), "barcode");
            d.type(code, kCard);
            d.keyLater(code, Qt::Key_Return);
        });
        // A second scan of the same code must add another line of one and not raise the first to
        // two, so scan 2 expects two lines.
        QList<std::pair<QString, double>> lines;
        for (int i = 0; i < scan; ++i)
            lines.append({first, 1});
        // Checked within the loop, so the second scan starts only after the first has reached the
        // sheet.
        ExpectSheet(s, kStockOperationStockOut, lines, scan * kStockItems[0].priceOut);
    }
    s.act([](CDriver &d) {
        const QStringList line = CDriver::rowTexts(SheetGrid(d, kStockOperationStockOut), 1);
        // Only the code was scanned, so the batch on the line must have come from the stock-in.
        if (line.value(kStockOperationBatch) != QStringLiteral("DF2601"))
            throw StepFailed(QStringLiteral("the scanned line shows the batch ") + line.value(kStockOperationBatch));
        DoubleClickCellLater(SheetGrid(d, kStockOperationStockOut), 1, kStockOperationName);
    });
    FillForm(s, kOutForm, {{"quantity", QStringLiteral("3")}});
    ExpectSheet(s, kStockOperationStockOut, {{first, 3}, {first, 1}}, 4 * kStockItems[0].priceOut);
    s.act([](CDriver &d) {
        // The doctor has to be on offer in this list, which takes the duty 库存领用人 that a step below
        // gives him.
        d.choose(d.child<QComboBox>(d.window(kStockOperationStockOut), "receiver"), Text(kDoctorName));
        d.screenshot(QStringLiteral("clinic-day-stock-out-scanned"), d.window(kStockOperationStockOut));
    });
    SaveSheet(s, kStockOperationStockOut);
    // 8 taken in less 4 taken out.
    s.waitFor(QStringLiteral("the total of the item taken out"), [](CDriver &d) {
        const QString total = ItemTotal(d, kStockItems[0].id);
        d.note(total);
        return total == QStringLiteral("4");
    });
});

// A new install: nobody takes stock yet, and the empty 领用人 list says where
// one is made instead of leaving the sheet unsaveable without a word.
const StepRegistrar stockOutNoRecipient("see 物品出库 say where to add a 领用人 on a new install", [](Step &s) {
    OpenSheet(s, QStringLiteral("物品出库"), kStockOperationStockOut);
    // Holds only while no member of staff has the duty, so this step cannot follow the one that
    // makes the doctor a recipient. The placeholder must name the place to go and the tip the duty
    // to tick there.
    s.waitFor(QStringLiteral("the empty 领用人 list naming 员工信息"), [](CDriver &d) {
        auto *receiver = d.child<QComboBox>(d.window(kStockOperationStockOut), "receiver");
        d.note(QStringLiteral("%1 entries, \"%2\", tip \"%3\"").arg(receiver->count()).arg(receiver->placeholderText(), receiver->toolTip()));
        return receiver->count() == 0 && receiver->placeholderText().contains(QStringLiteral("员工信息"))
               && receiver->toolTip().contains(QStringLiteral("库存领用人"));
    });
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("new-install-stock-out"), d.window(kStockOperationStockOut)); });
    CloseSheet(s, kStockOperationStockOut);
});

// The staff editor: 李医生 also takes stock out.
const StepRegistrar stockOperationRecipient("make 李医生 a stock recipient in 员工信息", [](Step &s) {
    // A static local can be used in the lambdas below without being captured.
    static const QString staff = kStaffEditor;
    OpenDoctorInStaffEditor(s);
    s.act([](CDriver &d) {
        QWidget *editor = d.window(staff);
        d.tick(d.field(editor, QStringLiteral("业务分类")), QStringLiteral("库存领用人"));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    // The database is asked, not the editor, to be sure the tick was stored. The mask singles out
    // one bit, so his other duties do not matter: a sort of 257 gives 256, a sort of 1 gives 0.
    s.waitFor(QStringLiteral("the doctor saved"), [](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the save said: ") + CDriver::boxText(box));
        return d.sqlValue(QStringLiteral("SELECT sort & 256 AS taking FROM worker WHERE name = ") + SqlText(kDoctorName), "taking")
               == QStringLiteral("256");
    });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(staff), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(staff); });
});

// Quantities and prices as typed: 12,345.67 units in at 12,345.67 and one
// out leave the ledger, the batch and the item at 12,344.67 exactly.
const StepRegistrar exact("take 12345.67 units in at 12345.67 and 1 out, and see 12344.67 in ledger, batch and item",
                          [](Step &s) {
    static const QString name = QStringLiteral("精密印模材料");
    static const QString card = QStringLiteral("6901000000024");
    s.act([](CDriver &d) {
        // Set up by SQL with its own id, apart from the two shared items, so that the sums queried
        // at the end cover this step's two sheets alone.
        d.sql(QStringLiteral("INSERT INTO resCode (id, name, unit, size, price_in, price_out, class, spell, CheckDate, bShow) "
                             "VALUES ('scenario-exact', %1, '克', '', 0, 12345.67, '0', 'jmymcl', 0, 1)")
                  .arg(SqlQuote(name)));
    });
    RunDataMaintenance(s);
    // The two sheets saved from here on do not update the remembered number, so AfterSaved still
    // counts from the earlier sheet after this step.
    OpenSheet(s, QStringLiteral("物品入库"), kStockIn);
    ChooseSupplierAndDrugs(s);
    ClickCellWhenShown(s, name + QStringLiteral(" in the item list"), [](CDriver &d) {
        const int row = GridRow(ItemGrid(d, kStockIn), 0, name);
        return row > 0 ? ShownCell{ItemGrid(d, kStockIn), row, 0} : ShownCell{};
    }, CellClick::Twice);
    FillForm(s, kInForm, {{"batch", QStringLiteral("JM2601")}, {"inPrice", QStringLiteral("12345.67")},
                          {"quantity", QStringLiteral("12345.67")}, {"card", card}});
    // The product is 152415567.7489; a total shown as 152415567.75 is within the tolerance.
    ExpectSheet(s, kStockIn, {{name, 12345.67}}, 12345.67 * 12345.67);
    SaveSheet(s, kStockIn);
    OpenSheet(s, QStringLiteral("物品出库"), kStockOperationStockOut);
    s.act([](CDriver &d) {
        QWidget *code = d.child<QLineEdit>(d.window(kStockOperationStockOut), "barcode");
        d.type(code, card);
        d.keyLater(code, Qt::Key_Return);
    });
    // One scan takes one unit, at the selling price set in the INSERT above.
    ExpectSheet(s, kStockOperationStockOut, {{name, 1}}, 12345.67);
    s.act([](CDriver &d) { d.choose(d.child<QComboBox>(d.window(kStockOperationStockOut), "receiver"), Text(kDoctorName)); });
    SaveSheet(s, kStockOperationStockOut);
    // No tolerance here, unlike in the sheet checks. The ledger adds quantity and gift for rows of
    // type 1 and subtracts the quantity of the others: 12345.67 - 1 = 12344.67. Its sum is
    // compared as a number, so trailing zeros do no harm, while batch and item must match as text
    // with two decimals.
    s.waitFor(QStringLiteral("12344.67 in the ledger, the batch and the item"), [](CDriver &d) {
        const QString ledger = d.sqlValue(QStringLiteral("SELECT SUM(IF(type = 1, quantity + gift, -quantity)) AS left_over "
                                                         "FROM resInfo WHERE res = 'scenario-exact'"), "left_over");
        const QString batch = d.sqlValue(QStringLiteral("SELECT quantity FROM rescode_mx WHERE resid = 'scenario-exact' AND no = 'JM2601'"),
                                         "quantity");
        const QString item = d.sqlValue(QStringLiteral("SELECT quantity FROM resCode WHERE id = 'scenario-exact'"), "quantity");
        d.note(QStringLiteral("ledger %1, batch %2, item %3").arg(ledger, batch, item));
        return ledger.toDouble() == 12344.67 && batch == QStringLiteral("12344.67") && item == QStringLiteral("12344.67");
    });
});

// The other commands open the same dialog with their own title; nothing is
// saved, so each offers the number after the stock-out sheet.
const StepRegistrar others("open 领用退库, 退回厂商 and 物品库损 with their titles and the next number", [](Step &s) {
    // Command and title are kept in pairs because one cannot be derived from the other: 物品库损 opens
    // a dialog titled 库损.
    static const struct {
        const char *button;
        const char *title;
    } commands[] = {
        {"领用退库", "库存管理 >> 领用退库"},
        {"退回厂商", "库存管理 >> 退回厂商"},
        {"物品库损", "库存管理 >> 库损"},
    };
    for (const auto &command : commands) {
        const QString title = QString::fromUtf8(command.title);
        OpenSheet(s, QString::fromUtf8(command.button), title);
        // The same number is expected in all three rounds: after a stock-out sheet 000043, each
        // dialog offers 000044. A dialog that used up a number on opening would fail in the next
        // round.
        ExpectNumber(s, title, AfterSaved);
        CloseSheet(s, title);
    }
});

} // namespace
