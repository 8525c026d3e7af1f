// The stock-in dialog "库存管理 >> 入库", opened from its button of the group
// "库存/药品": a fresh clinic's first sheet gets number 000001.
#include "driver.h"
#include "stepparts.h"

#include <QLineEdit>

namespace {

const QString kStockIn = QStringLiteral("库存管理 >> 入库");

const StepRegistrar stockIn("open 物品入库 and see the first sheet number", [](Step &s) {
    OpenFromMenu(s, QStringLiteral("库存/药品"), QStringLiteral("物品入库"));
    s.waitFor(QStringLiteral("the dialog ") + kStockIn, [](CDriver &d) { return d.findWindow(kStockIn); });
    s.waitFor(QStringLiteral("sheet number 000001"), [](CDriver &d) {
        QLineEdit *number = d.window(kStockIn)->findChild<QLineEdit *>(QStringLiteral("number"));
        d.note(number ? number->text() : QStringLiteral("no number field"));
        return number && number->text() == QStringLiteral("000001");
    });
    s.act([](CDriver &d) {
        d.screenshot(QStringLiteral("clinic-day-9-stock-in"), d.window(kStockIn));
        d.keyLater(d.window(kStockIn), Qt::Key_Escape);
    });
    s.waitFor(QStringLiteral("the dialog to close"), [](CDriver &d) { return !d.findWindow(kStockIn); });
});

} // namespace
