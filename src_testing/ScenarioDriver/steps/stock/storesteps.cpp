// The stock-in dialog "库存管理 >> 入库", opened from its button of the group
// "库存/药品": a fresh clinic's first sheet gets number 000001. The item
// master "库存管理 >> 物品设置": a new item filed under the top category.
#include "stockitemsteps.h"

namespace {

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

const StepRegistrar newItem("create the item 纱布 in 物品设置", [](Step &s) {
    CreateItemInMaster(s, QStringLiteral("纱布"), QStringLiteral("10cm"), QStringLiteral("clinic-day-12-item-master"));
});

} // namespace
