// The stock-in dialog "库存管理 >> 入库", opened from its button of the group
// "库存/药品": a fresh clinic's first sheet gets number 000001. The item
// master "库存管理 >> 物品设置": a new item filed under the top category.
#include "driver.h"
#include "stepparts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

// Checks two stock dialogs from the user's side, each in a step of its own. Both open their dialog
// from a menu button, wait until it can be found under its title, act on it, photograph it, send
// Escape and wait until the title is no longer found. The title constants therefore serve as
// lookup keys as well as message text.
const QString kStoreStockIn = QStringLiteral("库存管理 >> 入库");

const StepRegistrar storeStockIn("open 物品入库 and see the first sheet number", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("物品入库"));
    s.waitFor(QStringLiteral("the dialog ") + kStoreStockIn, [](CDriver &d) { return d.findWindow(kStoreStockIn); });
    s.waitFor(QStringLiteral("sheet number 000001"), [](CDriver &d) {
        QLineEdit *number = d.window(kStoreStockIn)->findChild<QLineEdit *>(QStringLiteral("number"));
        d.note(number ? number->text() : QStringLiteral("no number field"));
        return number && number->text() == QStringLiteral("000001");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-9-stock-in"), d.window(kStoreStockIn));
        d.keyLater(d.window(kStoreStockIn), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kStoreStockIn); });
});

const QString kItemMaster = QStringLiteral("库存管理 >> 物品设置");

const StepRegistrar newItem("create the item 纱布 in 物品设置", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("物品设置"));
    s.waitFor(QStringLiteral("the dialog ") + kItemMaster, [](CDriver &d) { return d.findWindow(kItemMaster); });
    s.act([](CDriver &d) {
        QWidget *master = d.window(kItemMaster);
        auto *tree = master->findChild<QTreeWidget *>();
        // Without the recursive flag only the top level of the tree would be searched. A missing
        // tree yields an empty list too, so both cases end in the same failure below.
        const QList<QTreeWidgetItem *> found = tree ? tree->findItems(QStringLiteral("药品"), Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem *>();
        if (found.isEmpty())
            throw StepFailed(QStringLiteral("no category 药品 in the tree"));
        // The item's rectangle is in viewport coordinates, so the click has to go to the viewport
        // and not to the tree itself.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
        d.click(d.button(master, QStringLiteral("新 增")));
        d.type(d.field(master, QStringLiteral("名称")), QStringLiteral("纱布"));
        d.type(d.field(master, QStringLiteral("规格")), QStringLiteral("10cm"));
        d.click(d.button(master, QStringLiteral("保 存")));
    });
    s.waitFor(QStringLiteral("纱布 listed under 药品"), [](CDriver &d) {
        const QList<QWidget *> grids = d.grids(d.window(kItemMaster));
        if (grids.isEmpty())
            return false;
        const int rows = CDriver::rowCount(grids.first());
        // Row 0 is the header: with 4 rows the item is read from row 3, and with the header alone
        // the list stays empty, so value() below gives empty strings and the wait goes on.
        const QStringList last = rows > 1 ? CDriver::rowTexts(grids.first(), rows - 1) : QStringList();
        d.note(last.join(QLatin1Char('|')));
        // The new item must be the last row, with its name in column 0 and its category in column
        // 2.
        return last.value(0) == QStringLiteral("纱布") && last.value(2) == QStringLiteral("药品");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-12-item-master"), d.window(kItemMaster));
        d.keyLater(d.window(kItemMaster), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kItemMaster); });
});

} // namespace
