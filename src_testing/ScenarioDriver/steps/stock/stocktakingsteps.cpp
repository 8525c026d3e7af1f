// The stock-taking window "库存盘点", opened from its button of the group
// "库存/药品": every item listed under "全部", the count typed into the
// quantity cell of 纱布 and saved; its difference against the book goes to
// the ledger as a count line. On two desks, the desk that listed the item
// before the other saved its count is refused its stale row.
#include "driver.h"
#include "gridhands.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

namespace {

const QString kTaking = QStringLiteral("库存盘点");
const QString kStockTakingItem = QStringLiteral("纱布");

QWidget *CountGrid(CDriver &d)
{
    const QList<QWidget *> grids = d.grids(d.window(kTaking));
    if (grids.isEmpty())
        throw StepFailed(QStringLiteral("库存盘点 shows no grid"));
    return grids.first();
}

// The item's row in the count list and its quantity column; 0 when not listed.
int ItemRow(CDriver &d, int *column)
{
    QWidget *grid = CountGrid(d);
    *column = CDriver::rowTexts(grid, 0).indexOf(QStringLiteral("数量"));
    for (int row = 1; row < CDriver::rowCount(grid); ++row)
        if (CDriver::rowTexts(grid, row).value(0) == kStockTakingItem)
            return row;
    return 0;
}

void OpenAndList(Step &s)
{
    OpenFromMenu(s, QStringLiteral("库存/药品"), kTaking);
    s.waitFor(QStringLiteral("the window ") + kTaking, [](CDriver &d) { return d.findWindow(kTaking); });
    s.act([](CDriver &d) {
        // The box beside "库存量条件" in a row of its own: the one offering "大于零".
        for (QComboBox *box : d.window(kTaking)->findChildren<QComboBox *>())
            if (box->findText(QStringLiteral("大于零")) >= 0)
                return d.choose(box, QStringLiteral("全部"));
        throw StepFailed(QStringLiteral("no box 库存量条件"));
    });
    s.waitFor(kStockTakingItem + QStringLiteral(" listed"), [](CDriver &d) {
        int column = 0;
        return ItemRow(d, &column) > 0;
    });
}

// Types the count into the item's quantity cell and saves.
void CountAndSave(Step &s, const QString &count)
{
    s.act([count](CDriver &d) {
        QWidget *grid = CountGrid(d);
        int column = 0;
        const int row = ItemRow(d, &column);
        QTableView *cells = GridCells(grid);
        const QPoint at = CellPoint(cells, row, column);
        QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            throw StepFailed(QStringLiteral("the quantity cell %1,%2 opened no editor; focus on %3")
                                 .arg(row)
                                 .arg(column)
                                 .arg(QApplication::focusWidget() ? QLatin1String(QApplication::focusWidget()->metaObject()->className())
                                                                  : QLatin1String("nothing")));
        d.type(editor, count);
        d.key(editor, Qt::Key_Return);
    });
    s.waitFor(QStringLiteral("保存 enabled by the count"),
              [](CDriver &d) { return d.button(d.window(kTaking), QStringLiteral("保存"))->isEnabled(); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTaking), QStringLiteral("保存"))); });
}

void Close(Step &s)
{
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTaking), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the window to close"), [](CDriver &d) { return !d.findWindow(kTaking); });
}

void AwaitSaved(Step &s, const QString &count)
{
    s.waitFor(QStringLiteral("the count saved"), [count](CDriver &d) {
        if (QMessageBox *box = d.messageBox())
            throw StepFailed(QStringLiteral("the count was refused: ") + CDriver::boxText(box));
        int column = 0;
        const int row = ItemRow(d, &column);
        d.note(CDriver::rowTexts(CountGrid(d), row).join(QLatin1Char('|')));
        return !d.button(d.window(kTaking), QStringLiteral("保存"))->isEnabled()
               && CDriver::rowTexts(CountGrid(d), row).value(column).toDouble() == count.toDouble();
    });
}

const StepRegistrar count("count 7 纱布 in 库存盘点", [](Step &s) {
    OpenAndList(s);
    CountAndSave(s, QStringLiteral("7"));
    AwaitSaved(s, QStringLiteral("7"));
    s.act([](CDriver &d) { d.screenshot(QStringLiteral("clinic-day-16-stock-taking"), d.window(kTaking)); });
    Close(s);
});

// The item's ledger history, opened by a double click in the stock list of
// "库存查询": the count line of +7 is listed.
const StepRegistrar stockTakingHistory("see the count of 纱布 in its history from 库存查询", [](Step &s) {
    const QString view = QStringLiteral("库存查询");
    const QString dialog = QStringLiteral("库存操作记录查看");
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("查询统计"));
    s.waitFor(QStringLiteral("纱布 in the stock list"), [view](CDriver &d) {
        QWidget *shown = d.findView(view);
        return shown && RowWith(d.child<QWidget>(shown, "3000"), kStockTakingItem) > 0;
    });
    s.act([view](CDriver &d) {
        QWidget *list = d.child<QWidget>(d.findView(view), "3000");
        DoubleClickCellLater(list, RowWith(list, kStockTakingItem), 1);
    });
    s.waitFor(QStringLiteral("the count line in ") + dialog, [dialog](CDriver &d) {
        QWidget *shown = d.findWindow(dialog);
        if (!shown || d.grids(shown).isEmpty())
            return false;
        QWidget *grid = d.grids(shown).first();
        for (int row = 1; row < CDriver::rowCount(grid); ++row) {
            const QStringList cells = CDriver::rowTexts(grid, row);
            d.note(cells.join(QLatin1Char('|')));
            if (cells.value(1).contains(QStringLiteral("盘")) && cells.value(2).toDouble() == 7)
                return true;
        }
        return false;
    });
    s.act([dialog](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-16b-item-history"), d.window(dialog));
        d.keyLater(d.window(dialog), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the history to close"), [dialog](CDriver &d) { return !d.findWindow(dialog); });
});

const StepRegistrar listed("list 纱布 in 库存盘点 and keep it open", [](Step &s) { OpenAndList(s); });

// The list was filled before the other desk's count: the row is refused,
// and the window closed without saving.
const StepRegistrar stale("count 9 纱布 in the stale 库存盘点 list and see it refused", [](Step &s) {
    CountAndSave(s, QStringLiteral("9"));
    s.waitFor(QStringLiteral("the stale row refused"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        if (!box)
            return false;
        d.note(CDriver::boxText(box));
        if (!CDriver::boxText(box).contains(QStringLiteral("库存量已变为 7")))
            throw StepFailed(QStringLiteral("the box said: ") + CDriver::boxText(box));
        d.screenshot(QStringLiteral("second-desk-stale-count"), d.window(kTaking));
        d.clickLater(box->button(QMessageBox::Ok));
        return true;
    });
    s.waitFor(QStringLiteral("the box to close"), [](CDriver &d) { return !d.messageBox(); });
    s.act([](CDriver &d) { d.clickLater(d.button(d.window(kTaking), QStringLiteral("退出"))); });
    s.waitFor(QStringLiteral("the question whether to save the change"), [](CDriver &d) {
        QMessageBox *box = d.messageBox();
        if (box)
            d.clickLater(box->button(QMessageBox::No));
        return box != nullptr;
    });
    s.waitFor(QStringLiteral("the window to close"), [](CDriver &d) { return !d.findWindow(kTaking); });
});

} // namespace
