// Stock sheets written at two workstations on one database: the stores keep
// batches; 纱布 comes in by "领用退库" into a batch known from an earlier
// stock; both desks take stock out of that batch at the same moment; the
// second desk's open "库存查询" follows a stock-out saved at the first one,
// and on each desk the listed stock, the batch and the item equal the ledger.
#include "driver.h"
#include "gridhands.h"
#include "sqlquote.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The steps run on two desks that meet through named marks: a mark told on one desk is awaited on
// the other. Stock changes pass through FillSheet, which prepares one line, and then
// SheetDeskSaveSheet, which stores it. SeeListedStock compares the open list with StoredStock. The
// quantities build on each other: 10 come in, 3 and 2 go out together, then 1, so the list has to
// show 10, 5 and 4 in that order. A changed quantity or a skipped step makes the later checks
// fail.
const QString kSheetDeskItem = QStringLiteral("纱布");
const QString kSheetDeskBatch = QStringLiteral("B1");
const QString kStoreGroup = QStringLiteral("库存/药品");
const QString kQueryView = QStringLiteral("库存查询");
const QString kFormTitle = QStringLiteral("库存操作 >> ");
// Columns count from 0. The stock list and the sheet are different grids, so their quantity
// columns differ.
constexpr int kListName = 2;
constexpr int kListQuantity = 5;
constexpr int kSheetQuantity = 7;

QString ItemId(CDriver &d)
{
    // The id is looked up by name at each use, and an empty answer stops the step before it can
    // reach a later statement.
    const QString id = d.sqlValue(QStringLiteral("select id from rescode where name=%1").arg(SqlQuote(kSheetDeskItem)), "id");
    if (id.isEmpty())
        throw StepFailed(kSheetDeskItem + QStringLiteral(" is not in the item master"));
    return id;
}

// The ledger's stock of the item, and its batch's and its own as stored.
struct Stored {
    double ledger, batch, item;
};

Stored StoredStock(CDriver &d)
{
    // A value that cannot be read as a number becomes 0, so a missing batch row shows up as a
    // mismatch with the expected quantity rather than as an error of its own.
    const QString id = SqlQuote(ItemId(d));
    // Types 1, 3, 5 and 7 add the quantity plus its gift, types 2, 4 and 6 subtract the quantity
    // alone, and other types count as 0. A return of 10 followed by outs of 3 and 2 gives 10 - 3 -
    // 2 = 5. Without any ledger line coalesce turns the null sum into 0.
    return {d.sqlValue(QStringLiteral("select coalesce(sum(case when type in (1,3,5,7) then quantity+gift when type in (2,4,6) then -quantity else 0 end),0) "
                                      "as q from resinfo where res=%1 and section=''").arg(id), "q").toDouble(),
            d.sqlValue(QStringLiteral("select quantity from rescode_mx where resid=%1 and no=%2").arg(id, SqlQuote(kSheetDeskBatch)),
                       "quantity").toDouble(),
            d.sqlValue(QStringLiteral("select quantity from rescode where id=%1").arg(id), "quantity").toDouble()};
}

// The grid of "in" whose header starts with headings.
QWidget *GridHeaded(CDriver &d, QWidget *in, const QStringList &headings)
{
    // Only the leading headings are compared, so further columns do not matter. The sheet dialog
    // has two grids that begin with 物品名称, and the second heading, 类别 or 批次, tells the items from
    // the sheet lines.
    for (QWidget *grid : d.grids(in))
        if (CDriver::rowTexts(grid, 0).mid(0, headings.size()) == headings)
            return grid;
    throw StepFailed(QStringLiteral("no list headed %1 in \"%2\"").arg(headings.join(QLatin1Char(' ')), CDriver::title(in)));
}

void FailOnBox(CDriver &d, const QString &doing)
{
    // Any open message box counts as a refusal, so call this only where no question is expected.
    // Throwing here reports the text of the box instead of letting the wait run on.
    if (QMessageBox *box = d.messageBox())
        throw StepFailed(doing + QStringLiteral(" was refused: ") + CDriver::boxText(box));
}

// Opens the sheet dialog from its button, names the receiver, and puts one
// line of the item's batch with the quantity into the sheet. number, when
// not empty, replaces the suggested sheet number.
void FillSheet(Step &s, const QString &button, const QString &operation, const QString &recipient,
               const QString &quantity, const QString &number = QString())
{
    // The operation is part of both window titles, while the button may be worded differently:
    // 物品出库 opens the dialog for 出库.
    const QString title = QStringLiteral("库存管理 >> ") + operation;
    OpenFromMenu(s, kStoreGroup, button);
    s.waitFor(QStringLiteral("the dialog ") + title, [title](CDriver &d) { return d.findWindow(title); });
    s.act([title, recipient, number](CDriver &d) {
        QWidget *dialog = d.window(title);
        // The receiver has to be among the choices already, so the step that adds the nurse on
        // this desk must run before.
        d.choose(d.field(dialog, QStringLiteral("领用人")), recipient);
        if (!number.isEmpty())
            d.type(d.child<QLineEdit>(dialog, "number"), number);
        auto *tree = dialog->findChild<QTreeWidget *>();
        // A missing tree and a missing category both end as an empty list and fail with the same
        // message. The search is recursive because the category may lie below the top level.
        const QList<QTreeWidgetItem *> found =
            tree ? tree->findItems(QStringLiteral("药品"), Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("no category 药品 in the tree"));
        // The rectangle used for the click is in viewport coordinates, so the item must be
        // scrolled into view first or the click could land outside the visible part.
        tree->scrollToItem(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    });
    ClickCellWhenShown(s, kSheetDeskItem + QStringLiteral(" among the items"), [title](CDriver &d) {
        QWidget *items = GridHeaded(d, d.window(title), {QStringLiteral("物品名称"), QStringLiteral("类别")});
        const int row = GridRow(items, 0, kSheetDeskItem);
        // An empty ShownCell means that the item is not listed yet. The double click on it is what
        // leads to the line form.
        return row < 0 ? ShownCell{} : ShownCell{items, row, 0};
    }, CellClick::Twice);
    const QString form = kFormTitle + operation;
    ClickCellWhenShown(s, QStringLiteral("the line form with batch ") + kSheetDeskBatch, [form](CDriver &d) {
        // The form may not be open yet after the double click, which counts as not shown rather
        // than as a failure.
        QWidget *line = d.findWindow(form);
        if (!line)
            return ShownCell{};
        QWidget *batches = GridHeaded(d, line, {QStringLiteral("批次")});
        const int row = GridRow(batches, 0, kSheetDeskBatch);
        // The header is subtracted, so the note gives the number of batches offered.
        d.note(QStringLiteral("%1 batch row(s)").arg(CDriver::rowCount(batches) - 1));
        return row < 0 ? ShownCell{} : ShownCell{batches, row, 0};
    });
    s.act([form, quantity](CDriver &d) {
        QWidget *line = d.window(form);
        // The click on the batch row must have filled this field. Going on without it would put
        // the quantity on another batch or on none.
        if (d.child<QLineEdit>(line, "batch")->text() != kSheetDeskBatch)
            throw StepFailed(QStringLiteral("choosing the batch row did not fill the batch"));
        d.type(d.child<QLineEdit>(line, "quantity"), quantity);
        d.clickLater(d.button(line, QStringLiteral("确定")));
    });
    // The box is checked first, because a refused line can leave the form open and the wait would
    // then not tell why. Only after the form has closed is the sheet read.
    s.waitFor(QStringLiteral("the line in the sheet"), [title, form, quantity](CDriver &d) {
        FailOnBox(d, QStringLiteral("the line"));
        if (d.findWindow(form))
            return false;
        QWidget *sheet = GridHeaded(d, d.window(title), {QStringLiteral("物品名称"), QStringLiteral("批次")});
        // Row 1 is the first line below the header, so the sheet must start out empty for this
        // check to hold.
        const QStringList line = CDriver::rowTexts(sheet, 1);
        d.note(line.join(QLatin1Char('|')));
        // Quantities are compared as numbers, so "10" and "10.00" are equal.
        return line.value(0) == kSheetDeskItem && line.value(1) == kSheetDeskBatch && line.value(kSheetQuantity).toDouble() == quantity.toDouble();
    });
}

// Saves the sheet and answers the confirmation; the dialog closes.
void SheetDeskSaveSheet(Step &s, const QString &operation)
{
    const QString title = QStringLiteral("库存管理 >> ") + operation;
    s.act([title](CDriver &d) { d.clickLater(d.button(d.window(title), QStringLiteral("保存"))); });
    // This question has to be dealt with before the next wait, which would take it for a refusal
    // of the save.
    s.waitFor(QStringLiteral("the question whether the sheet is right"),
              [](CDriver &d) { return d.confirmBox(QStringLiteral("请仔细检查物品操作填写正确")); });
    s.waitFor(QStringLiteral("the dialog to close after saving"), [title](CDriver &d) {
        FailOnBox(d, QStringLiteral("the save"));
        return !d.findWindow(title);
    });
}

// The row of the item in the open stock list shows quantity, "合计" sums the
// list, and the ledger, the batch and the item as stored agree with it.
void SeeListedStock(Step &s, double quantity)
{
    s.within(30).waitFor(QStringLiteral("%1 listed at %2 with 合计, batch and item equal to the ledger").arg(kSheetDeskItem).arg(quantity),
                         [quantity](CDriver &d) {
        // The grid and the database are read anew on every pass, so the wait covers both a list
        // that refreshes late and a sheet the other desk is still saving.
        QWidget *grid = d.child<QWidget>(d.findView(kQueryView), "3000");
        const int rows = CDriver::rowCount(grid);
        const int row = GridRow(grid, kListName, kSheetDeskItem);
        // The sum runs over the rows between the header and the last row, which is 合计. With 4 rows
        // it adds rows 1 and 2.
        double listed = 0;
        for (int r = 1; r < rows - 1; ++r)
            listed += CDriver::rowTexts(grid, r).value(kListQuantity).toDouble();
        const QStringList total = CDriver::rowTexts(grid, rows - 1);
        // An unlisted item becomes -1, which cannot equal any of the quantities expected here,
        // while 0 could be taken for real stock.
        const double shown = row < 0 ? -1 : CDriver::rowTexts(grid, row).value(kListQuantity).toDouble();
        const Stored stored = StoredStock(d);
        d.note(QStringLiteral("row %1, 合计 %2 over %3 listed; ledger %4, batch %5, item %6")
                   .arg(shown).arg(total.value(kListQuantity)).arg(listed).arg(stored.ledger).arg(stored.batch).arg(stored.item));
        // The values come from text and from sums of doubles, so they are compared within 0.001
        // instead of exactly.
        auto same = [](double a, double b) { return qAbs(a - b) < 0.001; };
        // The list, the ledger, the batch and the item must each equal the expected quantity. This
        // catches a stock-out that reached the ledger but was lost in the batch or the item when
        // both desks saved together.
        return same(shown, quantity) && total.value(0) == QStringLiteral("合计")
               && same(total.value(kListQuantity).toDouble(), listed) && same(stored.ledger, quantity)
               && same(stored.batch, quantity) && same(stored.item, quantity);
    });
}

const QString kSheetDeskStaffEditor = QStringLiteral("员工信息");
// The stock sheets name their receiver among the staff who take stock. The
// staff editor does not tell other workstations of a new member, so each
// desk adds the nurse it issues to.
void AddRecipient(Step &s, const QString &name, const QString &number)
{
    OpenFromMenu(s, QStringLiteral("门诊管理"), QStringLiteral("员工管理"));
    s.waitFor(QStringLiteral("the staff editor"), [](CDriver &d) { return d.findWindow(kSheetDeskStaffEditor); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kSheetDeskStaffEditor), QStringLiteral("新增"))); });
    // Typing must not begin while the field still holds the name of another member.
    s.waitFor(QStringLiteral("an empty name field"),
              [](CDriver &d) { return d.child<QLineEdit>(d.window(kSheetDeskStaffEditor), "name")->text().isEmpty(); });
    s.act([name, number](CDriver &d) {
        QWidget *editor = d.window(kSheetDeskStaffEditor);
        d.type(d.child<QLineEdit>(editor, "name"), name);
        d.type(d.child<QLineEdit>(editor, "no"), number);
        d.type(d.child<QLineEdit>(editor, "position"), QStringLiteral("护士"));
        // This tick puts the nurse among the staff who take stock. Without it the sheets would not
        // offer the name as 领用人.
        d.tick(d.field(editor, QStringLiteral("业务分类")), QStringLiteral("库存领用人"));
        d.clickLater(d.button(editor, QStringLiteral("保存")));
    });
    // The name in the editor is the sign that the save has gone through, so the editor is not left
    // before that.
    s.waitFor(QStringLiteral("the nurse listed in the editor"), [name](CDriver &d) { return d.shows(d.window(kSheetDeskStaffEditor), name); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kSheetDeskStaffEditor), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the editor to close"), [](CDriver &d) { return !d.findWindow(kSheetDeskStaffEditor); });
}

const StepRegistrar firstRecipient("add the nurse 张护士, who takes stock, in the staff editor",
                                   [](Step &s) { AddRecipient(s, QStringLiteral("张护士"), QStringLiteral("N01")); });
const StepRegistrar secondRecipient("add the nurse 赵护士, who takes stock, in the staff editor",
                                    [](Step &s) { AddRecipient(s, QStringLiteral("赵护士"), QStringLiteral("N02")); });

const StepRegistrar batches("keep batches in the stores",
                            [](Step &s) { s.act([](CDriver &d) { d.setting("StoreBatchMode", QStringLiteral("1")); }); });

// The batch is known from an earlier stock and empty now: a return goes
// back into a batch, and the windows make batches only on a purchase.
const StepRegistrar returned("return 10 纱布 into batch B1 through 领用退库", [](Step &s) {
    s.act([](CDriver &d) {
        const QString id = ItemId(d);
        // The batch starts with quantity 0, so after the return it holds exactly the 10 that the
        // ledger shows. It must exist before FillSheet runs, which waits for a row of this batch
        // to click. The row id is made of the first 20 characters of the item id and "B1".
        d.sql(QStringLiteral("INSERT INTO rescode_mx(id,resid,no,quantity,price,section,date,validdate) "
                       "VALUES(%1,%2,%3,0,2,'','20260101','20281231')")
                  .arg(SqlQuote(id.left(20) + QStringLiteral("B1")), SqlQuote(id), SqlQuote(kSheetDeskBatch)));
    });
    FillSheet(s, QStringLiteral("领用退库"), QStringLiteral("领用退库"), QStringLiteral("张护士"), QStringLiteral("10"));
    SheetDeskSaveSheet(s, QStringLiteral("领用退库"));
});

// The mark must be spelled the same in the telling and the awaiting step, or the other desk waits
// in vain. The same holds for the other pairs below.
const StepRegistrar sheetDeskStockIn("tell the other workstation the stock is in",
                            [](Step &s) { TellOtherDesk(s, QStringLiteral("stock-in")); });
const StepRegistrar awaitStockIn("wait for the other workstation's stock",
                                 [](Step &s) { AwaitOtherDesk(s, QStringLiteral("stock-in")); });
// Told once the view is open, so that the stock-outs happen under a list that is already shown and
// has to follow them.
const StepRegistrar queryOpen("tell the other workstation 库存查询 is open",
                              [](Step &s) { TellOtherDesk(s, QStringLiteral("stock-query")); });
const StepRegistrar awaitQuery("wait for the other workstation's 库存查询",
                               [](Step &s) { AwaitOtherDesk(s, QStringLiteral("stock-query")); });

// Both desks fill a stock-out, tell each other, and save at once.
const StepRegistrar firstOut("take 3 纱布 out of batch B1 at the same moment as the other workstation", [](Step &s) {
    FillSheet(s, QStringLiteral("物品出库"), QStringLiteral("出库"), QStringLiteral("张护士"), QStringLiteral("3"));
    // Each desk tells before it awaits. If both awaited first, neither would go on. The sheets are
    // already filled here, so only the saving is left to coincide.
    TellOtherDesk(s, QStringLiteral("first-out"));
    AwaitOtherDesk(s, QStringLiteral("second-out"));
    SheetDeskSaveSheet(s, QStringLiteral("出库"));
    // Told only after the dialog has closed, so the other desk can rely on this sheet being saved.
    TellOtherDesk(s, QStringLiteral("first-out-saved"));
});

const StepRegistrar secondOut("take 2 纱布 out of batch B1 at the same moment as the other workstation", [](Step &s) {
    // This desk replaces the suggested sheet number with its own, while the first desk keeps the
    // suggested one, so the two sheets do not depend on both desks being offered different
    // numbers.
    FillSheet(s, QStringLiteral("物品出库"), QStringLiteral("出库"), QStringLiteral("赵护士"), QStringLiteral("2"),
              QStringLiteral("900001"));
    TellOtherDesk(s, QStringLiteral("second-out"));
    AwaitOtherDesk(s, QStringLiteral("first-out"));
    SheetDeskSaveSheet(s, QStringLiteral("出库"));
    // This desk's own sheet is saved by now. Waiting for the other one too means that both outs
    // are stored when the step ends, and the list can be expected at 10 - 3 - 2 = 5.
    AwaitOtherDesk(s, QStringLiteral("first-out-saved"));
});

const StepRegistrar lastOut("take 1 纱布 out of batch B1 through 物品出库", [](Step &s) {
    // The other desk must have seen 5 before this sheet is saved. Otherwise its list could pass
    // straight to 4 and its check for 5 would never hold.
    AwaitOtherDesk(s, QStringLiteral("both-outs-listed"));
    FillSheet(s, QStringLiteral("物品出库"), QStringLiteral("出库"), QStringLiteral("张护士"), QStringLiteral("1"));
    SheetDeskSaveSheet(s, QStringLiteral("出库"));
});

const StepRegistrar listedIn("see 10 纱布 in 库存查询, equal to the ledger", [](Step &s) {
    OpenFromMenu(s, kStoreGroup, QStringLiteral("查询统计"));
    // The view has to be there before SeeListedStock, which looks up the grid inside it.
    s.waitFor(QStringLiteral("the view ") + kQueryView, [](CDriver &d) { return d.findView(kQueryView); });
    SeeListedStock(s, 10);
});

const StepRegistrar listedAfterBoth("see both stock-outs in 库存查询: 5 纱布, equal to the ledger", [](Step &s) {
    // The view is not opened again, so the list left open by an earlier step has to show the new
    // stock itself.
    SeeListedStock(s, 5);
    // Releases the last stock-out on the other desk, and therefore must follow the check.
    TellOtherDesk(s, QStringLiteral("both-outs-listed"));
});

const StepRegistrar listedAfterLast("see the other workstation's stock-out change 纱布 and 合计 in 库存查询", [](Step &s) {
    // The open list is again left as it is: 5 less the 1 taken at the other desk gives 4.
    SeeListedStock(s, 4);
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("stockdesks-second-stock-query")); });
});

const StepRegistrar listedAtEnd("see 4 纱布 in 库存查询, equal to the ledger", [](Step &s) {
    // Opens the view itself, so it suits the desk that has not had the list open during the
    // stock-outs. The expected 4 is what remains of 10 after 3, 2 and 1.
    OpenFromMenu(s, kStoreGroup, QStringLiteral("查询统计"));
    s.waitFor(QStringLiteral("the view ") + kQueryView, [](CDriver &d) { return d.findView(kQueryView); });
    SeeListedStock(s, 4);
});

} // namespace
